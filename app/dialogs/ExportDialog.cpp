/*
 * Builds an ExportRequest from the Export dialog's widgets and shows a live preview of the export.
 * RequestFromChoices turns kept ExportChoices into export options, and Request() calls it and then
 * adds the column list and placements. LoadPreset fills the column list from PlanExport for the
 * chosen preset. Each list item keeps, in UserRole, its index into columns_, so reordering and
 * renaming in the list never move columns_. Almost every widget change runs Preview, which exports
 * up to kPreviewRows rows into the preview table; loading_ holds Preview off while the list is
 * refilled. AskExport answers through the hook when one is set.
 */
#include "app/dialogs/ExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

#include "app/dialogs/FileDialogs.h"

namespace tallovar {

namespace {

// One hook for the program, built on first use and swapped by SetExportDialogHook.
ExportDialogHook& Hook() {
    static ExportDialogHook hook;
    return hook;
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "3" or, when the first row names the columns, "3: Value".
QString ColumnLabel(const CellTable& table, int col) {
    QString name = QString::number(col);
    if (table.FirstRowIsHeader() && table.RowCount() > 1) {
        const std::string_view header = table.CellView(col, 1);
        if (!header.empty()) name += QStringLiteral(": ") + Text(header);
    }
    return name;
}

}  // namespace

// Turns the choices as the settings hold them into options. The exclude patterns are parsed only
// when exclude is ticked, and text that fails to parse falls back rather than stopping the export.
ExportRequest RequestFromChoices(const ExportChoices& choices, int refColumn) {
    ExportRequest request;
    request.choices = choices;
    request.options.preset = choices.preset;
    request.options.refColumn = refColumn;
    if (choices.exclude) request.options.exclude = ReferencePatterns(choices.excludeRefs);
    try {
        // ParseRowOrder writes the order into the options; text it rejects leaves rows as listed.
        ParseRowOrder(choices.sortRows, request.options);
    } catch (const std::invalid_argument&) {
        request.options.order = RowOrder::Input;
    }
    request.options.referencesPerRow = choices.refsPerRow;
    try {
        request.options.rotationOffsets = ParseRotationOffsets(choices.rotationOffsets);
    } catch (const std::invalid_argument&) {
        // A hand-edited settings file: no offsets rather than no export.
    }
    request.sheet.byteOrderMark = choices.byteOrderMark;
    // The dialog's box asks whether to guard formulas, so its tick is the inverse of keepFormulas.
    request.sheet.formulas = choices.keepFormulas ? FormulaCells::Keep : FormulaCells::Guard;
    return request;
}

ExportDialog::ExportDialog(const CellTable& table, const ExportChoices& choices, int refColumn,
                           QWidget* parent)
    : QDialog(parent), table_(table), refColumn_(refColumn) {
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);
    preset_ = new QComboBox(this);
    preset_->setObjectName(QStringLiteral("Preset"));
    // The first preset item's data is an empty string, meaning the table's own columns.
    preset_->addItem(QStringLiteral("The table's columns"), QString());
    for (const ExportPreset& preset : ExportPresets())
        preset_->addItem(QString::fromUtf8(preset.title), QString::fromUtf8(preset.name));
    // findData gives -1 for an unknown preset; max makes that the first item.
    preset_->setCurrentIndex(std::max(0, preset_->findData(Text(choices.preset))));
    left->addWidget(new QLabel(QStringLiteral("&Preset:"), this));
    left->addWidget(preset_);
    // itemAt(0) is the label added just above; the buddy makes its &P mnemonic focus the combo
    // box.
    qobject_cast<QLabel*>(left->itemAt(0)->widget())->setBuddy(preset_);

    auto* columnsLabel =
        new QLabel(QStringLiteral("&Columns (tick, drag to order, double-click to rename):"), this);
    left->addWidget(columnsLabel);
    columnList_ = new QListWidget(this);
    columnList_->setObjectName(QStringLiteral("Columns"));
    columnList_->setDragDropMode(QAbstractItemView::InternalMove);
    columnList_->setDefaultDropAction(Qt::MoveAction);
    columnsLabel->setBuddy(columnList_);
    left->addWidget(columnList_, 1);
    auto* sourceRow = new QHBoxLayout;
    auto* sourceLabel = new QLabel(QStringLiteral("From &table column:"), this);
    source_ = new QComboBox(this);
    source_->setObjectName(QStringLiteral("Source"));
    source_->addItem(QStringLiteral("(none)"), -1);
    // There is always at least one column to pick, even for an empty table; item data is the
    // column index, with -1 for none.
    for (int c = 0; c < std::max(table.UsedWidth(), 1); ++c)
        source_->addItem(ColumnLabel(table, c), c);
    sourceLabel->setBuddy(source_);
    sourceRow->addWidget(sourceLabel);
    sourceRow->addWidget(source_, 1);
    left->addLayout(sourceRow);

    auto* form = new QFormLayout;
    top->addLayout(form, 1);
    auto* excludeRow = new QHBoxLayout;
    exclude_ = new QCheckBox(QStringLiteral("&Leave out:"), this);
    exclude_->setObjectName(QStringLiteral("Exclude"));
    exclude_->setChecked(choices.exclude);
    excludeRefs_ = new QLineEdit(Text(choices.excludeRefs), this);
    excludeRefs_->setObjectName(QStringLiteral("ExcludeRefs"));
    excludeRefs_->setToolTip(QStringLiteral("Reference patterns, comma-separated: TP*, FID*"));
    excludeRow->addWidget(exclude_);
    excludeRow->addWidget(excludeRefs_, 1);
    form->addRow(excludeRow);
    order_ = new QComboBox(this);
    order_->setObjectName(QStringLiteral("Order"));
    order_->addItem(QStringLiteral("As listed"), QStringLiteral("input"));
    order_->addItem(QStringLiteral("By reference"), QStringLiteral("ref"));
    order_->addItem(QStringLiteral("By quantity, most first"), QStringLiteral("qty"));
    // The data strings are the texts RequestFromChoices passes to ParseRowOrder: input, ref, qty
    // and col:N.
    for (int c = 0; c < table.UsedWidth(); ++c)
        order_->addItem(QStringLiteral("By column ") + ColumnLabel(table, c),
                        QStringLiteral("col:%1").arg(c));
    // A kept order that is not in the list, such as a column the table no longer has, falls back
    // to As listed.
    order_->setCurrentIndex(std::max(0, order_->findData(Text(choices.sortRows))));
    form->addRow(QStringLiteral("&Rows:"), order_);
    refsPerRow_ = new QSpinBox(this);
    refsPerRow_->setObjectName(QStringLiteral("RefsPerRow"));
    refsPerRow_->setRange(0, 100000);
    // 0 is shown as "no limit".
    refsPerRow_->setSpecialValueText(QStringLiteral("no limit"));
    refsPerRow_->setValue(choices.refsPerRow);
    form->addRow(QStringLiteral("References per &row:"), refsPerRow_);
    byteOrderMark_ = new QCheckBox(QStringLiteral("CSV with a UTF-8 &byte-order mark"), this);
    byteOrderMark_->setChecked(choices.byteOrderMark);
    form->addRow(byteOrderMark_);
    guardFormulas_ =
        new QCheckBox(QStringLiteral("Write cells that look like &formulas as text"), this);
    guardFormulas_->setChecked(!choices.keepFormulas);
    form->addRow(guardFormulas_);
    rotationOffsets_ = new QLineEdit(Text(choices.rotationOffsets), this);
    rotationOffsets_->setObjectName(QStringLiteral("RotationOffsets"));
    rotationOffsets_->setPlaceholderText(QStringLiteral("SOT-23*=180, SOIC*=-90"));
    form->addRow(QStringLiteral("Rotation &offsets (JLCPCB):"), rotationOffsets_);
    auto* addPlacement = new QPushButton(QStringLiteral("Add Placement &File\u2026"), this);
    addPlacement->setObjectName(QStringLiteral("AddPlacementFile"));
    placementLabel_ = new QLabel(QStringLiteral("Placements from the table's columns"), this);
    placementLabel_->setWordWrap(true);
    form->addRow(addPlacement, placementLabel_);
    connect(addPlacement, &QPushButton::clicked, this, [this] { AddPlacementFile(); });

    layout->addWidget(new QLabel(QStringLiteral("Preview:"), this));
    preview_ = new QTableWidget(this);
    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->verticalHeader()->setVisible(false);
    layout->addWidget(preview_, 1);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("Message"));
    message_->setWordWrap(true);
    layout->addWidget(message_);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(preset_, &QComboBox::currentIndexChanged, this, [this] { LoadPreset(); });
    connect(columnList_, &QListWidget::itemChanged, this, [this] { Preview(); });
    connect(columnList_->model(), &QAbstractItemModel::rowsMoved, this, [this] { Preview(); });
    connect(columnList_, &QListWidget::currentRowChanged, this, [this] { ShowSource(); });
    // activated fires only on a user's choice, not when ShowSource sets the index, so showing a
    // column's source never rewrites it.
    connect(source_, &QComboBox::activated, this, [this](int index) { ChooseSource(index); });
    for (QCheckBox* box : {exclude_, byteOrderMark_, guardFormulas_})
        connect(box, &QCheckBox::toggled, this, [this] { Preview(); });
    for (QLineEdit* edit : {excludeRefs_, rotationOffsets_})
        connect(edit, &QLineEdit::textChanged, this, [this] { Preview(); });
    connect(order_, &QComboBox::currentIndexChanged, this, [this] { Preview(); });
    connect(refsPerRow_, &QSpinBox::valueChanged, this, [this] { Preview(); });
    resize(900, 640);
    // Runs last, because Request() reads every widget built above.
    LoadPreset();
}

// Builds the request from the widgets but with no columns of its own and replacePreset off, so the
// plan's columns come from the preset and the table alone.
void ExportDialog::LoadPreset() {
    ExportRequest request = Request();
    request.options.columns.clear();
    request.options.replacePreset = false;
    const ExportPlan plan = PlanExport(table_, request.options);
    columns_ = plan.columns;
    // setCheckState on each new item fires itemChanged; without the flag, Preview would run once
    // for every item on a half-filled list.
    loading_ = true;
    columnList_->clear();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        auto* item = new QListWidgetItem(Text(columns_[i].heading), columnList_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable |
                       Qt::ItemIsDragEnabled);
        item->setCheckState(Qt::Checked);
        // The item's index into columns_, which stays with the item through drags and renames.
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
    loading_ = false;
    // Setting the current row fires currentRowChanged, which runs ShowSource for the first column.
    columnList_->setCurrentRow(0);
    Preview();
}

void ExportDialog::ShowSource() {
    const QListWidgetItem* item = columnList_->currentItem();
    source_->setEnabled(item != nullptr);
    if (!item) return;
    const ExportColumn& column =
        columns_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())];
    // A constant column shows "(none)" (data -1); otherwise its table column. If none matches, the
    // first item is shown.
    const int found = source_->findData(column.rule == CellRule::Constant ? -1 : column.column);
    source_->setCurrentIndex(std::max(found, 0));
}

// Edits the current item's entry in columns_. The source text and role are cleared. Picking none
// makes the column a constant, and picking a column for a constant makes it a copy. Any other rule
// keeps its kind with the new column.
void ExportDialog::ChooseSource(int index) {
    const QListWidgetItem* item = columnList_->currentItem();
    if (!item) return;
    ExportColumn& column = columns_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())];
    column.column = source_->itemData(index).toInt();
    column.source.clear();
    column.role = ColumnRole::None;
    if (column.column < 0) {
        column.rule = CellRule::Constant;
    } else if (column.rule == CellRule::Constant) {
        column.rule = CellRule::Copy;
    }
    Preview();
}

void ExportDialog::AddPlacementFile() {
    FileDialog dialog{.Name = QStringLiteral("PlacementFileDialog"),
                      .DialogMode = FileDialog::Mode::Open,
                      .Filter = QStringLiteral("Placement files (*.pos *.csv *.tsv *.txt);;All "
                                               "files (*)"),
                      .DefaultSuffix = {},
                      .FileName = {},
                      .InitialDir = {},
                      .SelectedFilter = {}};
    // A cancelled file dialog changes nothing.
    if (!Execute(dialog, this)) return;
    const std::string path = QFile::encodeName(dialog.FileName).toStdString();
    // A file that fails to read shows its error and is not added. Its path is kept only after a
    // good read, so placementFiles_ and placements_ stay in step.
    try {
        placements_.push_back(ReadPlacementFile(path));
    } catch (const std::exception& error) {
        message_->setText(Text(error.what()));
        return;
    }
    placementFiles_.push_back(path);
    QStringList names;
    for (const std::string& file : placementFiles_)
        names << QFile::decodeName(QByteArray::fromStdString(file));
    // The label lists every added file's full path.
    placementLabel_->setText(names.join(QStringLiteral(", ")));
    Preview();
}

// Request() runs from the widgets through RequestFromChoices, then turns replacePreset on and sets
// the columns from the list. It takes only checked items, in the list's order, with the heading as
// edited. A list of C, B, A with B unticked gives C then A.
ExportRequest ExportDialog::Request() const {
    ExportChoices choices;
    choices.preset = preset_->currentData().toString().toStdString();
    choices.exclude = exclude_->isChecked();
    choices.excludeRefs = excludeRefs_->text().toStdString();
    choices.sortRows = order_->currentData().toString().toStdString();
    choices.refsPerRow = refsPerRow_->value();
    choices.byteOrderMark = byteOrderMark_->isChecked();
    choices.keepFormulas = !guardFormulas_->isChecked();
    choices.rotationOffsets = rotationOffsets_->text().toStdString();
    ExportRequest request = RequestFromChoices(choices, refColumn_);
    request.options.replacePreset = true;
    request.placementFiles = placementFiles_;
    request.options.placements = placements_;
    for (int row = 0; row < columnList_->count(); ++row) {
        const QListWidgetItem* item = columnList_->item(row);
        if (item->checkState() != Qt::Checked) continue;
        ExportColumn column = columns_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())];
        column.heading = item->text().toStdString();
        request.options.columns.push_back(std::move(column));
    }
    return request;
}

void ExportDialog::Preview() {
    // Set while LoadPreset refills the list.
    if (loading_) return;
    const ExportRequest request = Request();
    std::vector<std::vector<QString>> rows;
    ExportReport report;
    std::optional<std::string> refused;
    try {
        // RunExport calls the lambda once per row, for at most kPreviewRows rows; the first row is
        // the headings.
        refused = RunExport(
            table_, request.options,
            [&](std::span<const std::string_view> row) {
                std::vector<QString> cells;
                for (const std::string_view cell : row) {
                    // GuardedCell gives a replacement text when the cell would be guarded, so the
                    // preview shows what the file will hold.
                    const auto guarded = GuardedCell(cell, request.sheet.formulas);
                    cells.push_back(Text(guarded ? std::string_view(*guarded) : cell));
                }
                rows.push_back(std::move(cells));
            },
            report, kPreviewRows);
    } catch (const std::exception& error) {
        // An exception from the export is shown as a refusal instead of leaving the dialog.
        refused = error.what();
    }
    preview_->clear();
    const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    preview_->setColumnCount(width);
    // The first row becomes the header labels, so 5 rows from the export give 4 table rows.
    preview_->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
    if (!rows.empty()) {
        QStringList headings;
        for (const QString& heading : rows.front())
            headings << heading;
        preview_->setHorizontalHeaderLabels(headings);
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
        for (int c = 0; c < width; ++c)
            preview_->setItem(static_cast<int>(r) - 1, c,
                              new QTableWidgetItem(rows[r][static_cast<std::size_t>(c)]));
    }
    // Shows the refusal if there was one, else the export's summary.
    message_->setText(refused ? Text(*refused) : Text(ExportSummary(report)));
}

ExportDialogHook SetExportDialogHook(ExportDialogHook hook) {
    // std::exchange puts in the new hook and returns the old one.
    return std::exchange(Hook(), std::move(hook));
}

std::optional<ExportRequest> AskExport(const CellTable& table, const ExportChoices& choices,
                                       int refColumn, QWidget* parent) {
    // With a hook set, no dialog is shown and the hook's answer is returned.
    if (Hook()) return Hook()(table, choices, refColumn);
    ExportDialog dialog(table, choices, refColumn, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Request() is read after exec(), while the dialog is still alive.
    return dialog.Request();
}

}  // namespace tallovar
