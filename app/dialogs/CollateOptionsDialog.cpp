/*
 * Builds the Collate with Options dialog from a table and an option set, and reads the options
 * back. The constructor lays out one form row per option. The key, reference, quantity and
 * do-not-fit choices list the table's columns by index, named from table row 1 when that row is a
 * header. Show then fills every widget from the given options, and Options rebuilds a fresh
 * CollateOptions from the widgets. AskCollateOptions gives the work to a hook when one is set;
 * otherwise it runs the dialog modally and returns options only on OK.
 */
#include "app/dialogs/CollateOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/collate/DoNotFit.h"

namespace tallovar {

namespace {

// A function-local static shared by SetCollateOptionsHook and AskCollateOptions; it is empty until
// a hook is set.
CollateOptionsHook& Hook() {
    static CollateOptionsHook hook;
    return hook;
}

// "3" or, when the first row names the columns, "3: Value".
QString ColumnName(const CellTable& table, int col) {
    // An empty header cell leaves the bare number, as does a table that has no row 1.
    QString name = QString::number(col);
    if (table.FirstRowIsHeader() && table.RowCount() > 1) {
        const std::string_view header = table.CellView(col, 1);
        if (!header.empty())
            name += QStringLiteral(": ") +
                    QString::fromLocal8Bit(header.data(), static_cast<qsizetype>(header.size()));
    }
    return name;
}

QListWidget* ColumnChecks(const CellTable& table, QWidget* parent) {
    auto* list = new QListWidget(parent);
    for (int c = 0; c < table.ColCount(); ++c) {
        auto* item = new QListWidgetItem(ColumnName(table, c), list);
        // Each item is made checkable but unticked; CheckColumns later sets the real states from
        // the options.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Capped at 110 pixels; a longer list scrolls inside it.
    list->setMaximumHeight(110);
    return list;
}

void CheckColumns(QListWidget* list, const std::vector<int>& columns) {
    // An item's row equals its column index because ColumnChecks adds one item per column in
    // order. Column numbers beyond the list are ignored, and a duplicate ticks its item once.
    for (int c = 0; c < list->count(); ++c)
        list->item(c)->setCheckState(
            std::count(columns.begin(), columns.end(), c) > 0 ? Qt::Checked : Qt::Unchecked);
}

std::vector<int> CheckedColumns(const QListWidget* list) {
    std::vector<int> columns;
    // Returns the ticked columns in ascending order, whatever order the options gave them in.
    for (int c = 0; c < list->count(); ++c)
        if (list->item(c)->checkState() == Qt::Checked) columns.push_back(c);
    return columns;
}

QComboBox* ColumnChoice(const CellTable& table, QWidget* parent, const QString& none = {}) {
    auto* box = new QComboBox(parent);
    // The optional first entry carries -1 as its data, which Options reads as no column.
    if (!none.isEmpty()) box->addItem(none, -1);
    for (int c = 0; c < table.ColCount(); ++c)
        box->addItem(ColumnName(table, c), c);
    return box;
}

// Selects an entry by its item data; a value that matches no item leaves the current choice, which
// is the first entry on a new box.
void Choose(QComboBox* box, const QVariant& data) {
    const int index = box->findData(data);
    if (index >= 0) box->setCurrentIndex(index);
}

QString Joined(const std::vector<std::string>& words) {
    QStringList list;
    for (const std::string& word : words)
        list << QString::fromLocal8Bit(word.data(), static_cast<qsizetype>(word.size()));
    return list.join(QStringLiteral(", "));
}

}  // namespace

CollateOptionsDialog::CollateOptionsDialog(const CellTable& table, const CollateOptions& options,
                                           QWidget* parent)
    : QDialog(parent), colCount_(table.ColCount()) {
    setObjectName(QStringLiteral("CollateOptionsDialog"));
    setWindowTitle(QStringLiteral("Collate with Options"));
    auto* form = new QFormLayout;

    keyColumns_ = ColumnChecks(table, this);
    keyColumns_->setObjectName(QStringLiteral("KeyColumns"));
    form->addRow(QStringLiteral("&Key columns:"), keyColumns_);
    refColumn_ = ColumnChoice(table, this);
    form->addRow(QStringLiteral("&Reference column:"), refColumn_);
    // The first entry (data -1) stands for no quantity column.
    quantityColumn_ = ColumnChoice(table, this, QStringLiteral("(each reference is one)"));
    form->addRow(QStringLiteral("&Quantity column:"), quantityColumn_);
    // Three states: half-ticked (the default) splits the cells when one of
    // them holds several, ticked and unticked force either way.
    splitReferences_ =
        new QCheckBox(QStringLiteral("Several references in a cell (C5, C6; R1-R4)"), this);
    splitReferences_->setObjectName(QStringLiteral("SplitReferences"));
    splitReferences_->setTristate(true);
    splitReferences_->setToolTip(
        QStringLiteral("Half-ticked: found out from the list (split when a cell holds several "
                       "references). Ticked: always split. Unticked: never split."));
    auto* splitNote = new QLabel(this);
    splitNote->setObjectName(QStringLiteral("SplitReferencesNote"));
    const auto noteSplit = [splitNote](int state) {
        splitNote->setText(state == Qt::PartiallyChecked
                               ? QStringLiteral("(auto: when a cell holds several)")
                           : state == Qt::Checked ? QStringLiteral("(always)")
                                                  : QStringLiteral("(never)"));
    };
    // The note changes only when stateChanged fires, so Show emits that signal once by hand.
    connect(splitReferences_, &QCheckBox::stateChanged, splitNote, noteSplit);
    auto* splitRow = new QHBoxLayout;
    splitRow->addWidget(splitReferences_);
    splitRow->addWidget(splitNote, 1);
    form->addRow(QString(), splitRow);

    doNotFitWords_ = new QLineEdit(this);
    form->addRow(QStringLiteral("&Do-not-fit words:"), doNotFitWords_);
    doNotFitAny_ = new QCheckBox(QStringLiteral("Look in any column"), this);
    form->addRow(QString(), doNotFitAny_);
    doNotFitColumns_ = ColumnChecks(table, this);
    form->addRow(QStringLiteral("Do-not-fit &columns:"), doNotFitColumns_);
    // Ticking "Look in any column" disables the column list; toggled fires only on a change, so
    // Show sets the disabled state itself as well.
    connect(doNotFitAny_, &QCheckBox::toggled, doNotFitColumns_, &QWidget::setDisabled);
    doNotFitHandling_ = new QComboBox(this);
    // Item order matters: Show and Options map index 1 to Keep and any other index to Drop.
    doNotFitHandling_->addItem(QStringLiteral("Leave them out"));
    doNotFitHandling_->addItem(QStringLiteral("Keep them with quantity 0, after the others"));
    form->addRow(QStringLiteral("Do-not-fit parts:"), doNotFitHandling_);

    referenceOrder_ = new QComboBox(this);
    referenceOrder_->addItem(QStringLiteral("As in the list"));
    referenceOrder_->addItem(QStringLiteral("Natural (C2 C10 C10A)"));
    form->addRow(QStringLiteral("Reference &order:"), referenceOrder_);
    separator_ = new QComboBox(this);
    // Each entry's data is the separator text itself; Options writes that text back into
    // referenceSeparator.
    separator_->addItem(QStringLiteral("Space"), QStringLiteral(" "));
    separator_->addItem(QStringLiteral("Comma and space"), QStringLiteral(", "));
    separator_->addItem(QStringLiteral("Comma"), QStringLiteral(","));
    form->addRow(QStringLiteral("Reference &separator:"), separator_);
    ranges_ = new QCheckBox(QStringLiteral("Write runs as ranges (R1-R4)"), this);
    form->addRow(QString(), ranges_);

    boards_ = new QSpinBox(this);
    // The maximum is kMaxQuantity, capped at 1'000'000'000 so it fits the spin box's int. The
    // value 0 shows the special text and means no board count.
    boards_->setRange(0, static_cast<int>(std::min<std::int64_t>(kMaxQuantity, 1'000'000'000)));
    boards_->setSpecialValueText(QStringLiteral("(no order quantity)"));
    form->addRow(QStringLiteral("&Boards:"), boards_);
    spares_ = new QLineEdit(this);
    spares_->setPlaceholderText(QStringLiteral("10% or 2"));
    form->addRow(QStringLiteral("S&pares per group:"), spares_);

    showConflicts_ = new QCheckBox(QStringLiteral("Show every value of a differing cell"), this);
    form->addRow(QString(), showConflicts_);
    mergeNearDuplicates_ =
        new QCheckBox(QStringLiteral("Merge keys spelt differently (100n, 0.1uF)"), this);
    form->addRow(QString(), mergeNearDuplicates_);
    groupByReferenceClass_ =
        new QCheckBox(QStringLiteral("Keep references of another letter apart (C5, L1)"), this);
    groupByReferenceClass_->setObjectName(QStringLiteral("GroupByReferenceClass"));
    form->addRow(QString(), groupByReferenceClass_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    Show(options);
}

void CollateOptionsDialog::Show(const CollateOptions& o) {
    CheckColumns(keyColumns_, o.keyColumns);
    Choose(refColumn_, o.refColumn);
    Choose(quantityColumn_, o.quantityColumn.value_or(-1));
    // Auto maps to half-ticked, Yes to ticked, and anything else to unticked; Options maps back
    // the same way.
    splitReferences_->setCheckState(o.splitReferences == ReferenceSplit::Auto ? Qt::PartiallyChecked
                                    : o.splitReferences == ReferenceSplit::Yes ? Qt::Checked
                                                                               : Qt::Unchecked);
    // setCheckState sends nothing when the state does not change (for example, No on the fresh,
    // unticked box), which would leave the note empty.
    emit splitReferences_->stateChanged(splitReferences_->checkState());
    doNotFitWords_->setText(Joined(o.doNotFit.words));
    doNotFitAny_->setChecked(o.doNotFit.anyColumn);
    doNotFitColumns_->setDisabled(o.doNotFit.anyColumn);
    CheckColumns(doNotFitColumns_, o.doNotFit.columns);
    doNotFitHandling_->setCurrentIndex(o.doNotFitHandling == DoNotFitHandling::Keep ? 1 : 0);
    referenceOrder_->setCurrentIndex(o.referenceOrder == ReferenceOrder::Natural ? 1 : 0);
    const QString separator = QString::fromLocal8Bit(
        o.referenceSeparator.data(), static_cast<qsizetype>(o.referenceSeparator.size()));
    // A separator outside the three fixed ones, such as a semicolon, gets its own entry, so it
    // survives a round trip through the dialog.
    if (separator_->findData(separator) < 0) separator_->addItem(separator, separator);
    Choose(separator_, separator);
    ranges_->setChecked(o.ranges);
    // An absent board count shows as 0, the special value text.
    boards_->setValue(static_cast<int>(o.boards.value_or(0)));
    if (o.sparesPercent) spares_->setText(QString::number(*o.sparesPercent) + QLatin1Char('%'));
    // When both spare forms are set, the fixed count is written second and so wins the box.
    if (o.sparesFixed) spares_->setText(QString::number(*o.sparesFixed));
    showConflicts_->setChecked(o.showConflicts);
    mergeNearDuplicates_->setChecked(o.mergeNearDuplicates);
    groupByReferenceClass_->setChecked(o.groupByReferenceClass);
}

CollateOptions CollateOptionsDialog::Options() const {
    CollateOptions o;
    o.keyColumns = CheckedColumns(keyColumns_);
    o.refColumn = refColumn_->currentData().toInt();
    // Data -1 from the no-quantity entry leaves quantityColumn unset.
    if (const int q = quantityColumn_->currentData().toInt(); q >= 0) o.quantityColumn = q;
    o.splitReferences = splitReferences_->checkState() == Qt::PartiallyChecked
                            ? ReferenceSplit::Auto
                        : splitReferences_->checkState() == Qt::Checked ? ReferenceSplit::Yes
                                                                        : ReferenceSplit::No;
    o.doNotFit.words = ParseWordList(doNotFitWords_->text().toLocal8Bit().toStdString());
    o.doNotFit.anyColumn = doNotFitAny_->isChecked();
    o.doNotFit.columns = CheckedColumns(doNotFitColumns_);
    o.doNotFitHandling =
        doNotFitHandling_->currentIndex() == 1 ? DoNotFitHandling::Keep : DoNotFitHandling::Drop;
    o.referenceOrder =
        referenceOrder_->currentIndex() == 1 ? ReferenceOrder::Natural : ReferenceOrder::Input;
    o.referenceSeparator = separator_->currentData().toString().toLocal8Bit().toStdString();
    o.ranges = ranges_->isChecked();
    // Zero, the special value, leaves boards unset.
    if (boards_->value() > 0) o.boards = boards_->value();
    // Trimmed first, so surrounding spaces do not hide the % sign.
    QString spares = spares_->text().trimmed();
    bool ok = false;
    // For example, "10%" gives sparesPercent 10 and "2" gives sparesFixed 2; text that does not
    // parse as a whole number, such as 1.5, leaves both unset.
    if (spares.endsWith(QLatin1Char('%'))) {
        spares.chop(1);
        const qlonglong percent = spares.toLongLong(&ok);
        if (ok) o.sparesPercent = percent;
    } else if (!spares.isEmpty()) {
        const qlonglong fixed = spares.toLongLong(&ok);
        if (ok) o.sparesFixed = fixed;
    }
    o.showConflicts = showConflicts_->isChecked();
    o.mergeNearDuplicates = mergeNearDuplicates_->isChecked();
    o.groupByReferenceClass = groupByReferenceClass_->isChecked();
    return o;
}

CollateOptionsHook SetCollateOptionsHook(CollateOptionsHook hook) {
    // Returns the hook it replaced, since std::exchange gives back the old value.
    return std::exchange(Hook(), std::move(hook));
}

std::optional<CollateOptions> AskCollateOptions(const CellTable& table,
                                                const CollateOptions& current, QWidget* parent) {
    // With a hook set, no dialog is built; the hook's result is returned as it is.
    if (Hook()) return Hook()(table, current);
    CollateOptionsDialog dialog(table, current, parent);
    // Cancelling or closing the dialog gives std::nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Options();
}

}  // namespace tallovar
