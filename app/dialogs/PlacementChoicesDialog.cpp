/*
 * Builds the dialog of both placement commands in one constructor. The command decides which
 * widgets exist: the Remove button and do-not-fit fields for the check, the units box for the
 * import. The pointers of the absent widgets stay null, and Choices and Update test them to tell
 * the commands apart. Every change to the files or to the do-not-fit columns calls Update, which
 * shows the problem and enables the OK button only when there is none. ChooseFiles adds files for
 * the check and replaces the one file for the import, and Choices reads the widgets back into a
 * PlacementChoices.
 */
#include "app/dialogs/PlacementChoicesDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "core/collate/CollateOptionsText.h"

namespace tallovar {

namespace {

// What the units question offers: the numbers written, and for files that
// do not say their unit, the unit to read them in.
struct UnitsChoice {
    const char* label;
    PlacementUnits units;
    // Empty for the first two entries. Choices copies it into read.unit as it stands.
    std::optional<LengthUnit> fileUnit;
};
// Choices indexes this array with the units box's current index. This works because the
// constructor adds the entries in this same order.
const UnitsChoice kUnitsChoices[] = {
    {"Millimetres (at most four decimals)", PlacementUnits::Millimetres, {}},
    {"As in the file", PlacementUnits::AsIs, {}},
    {"Millimetres, the file's numbers read as inches", PlacementUnits::Millimetres,
     LengthUnit::Inch},
    {"Millimetres, the file's numbers read as mils", PlacementUnits::Millimetres, LengthUnit::Mil},
};

// Columns listed at the most: a list as wide as a sheet still opens at once.
constexpr int kMaxListedColumns = 1000;

QString CellText(const CellTable& table, int col, int row) {
    const std::string_view cell = table.CellView(col, row);
    // Cell bytes are read in the local 8-bit encoding. Text of more than 24 characters becomes its
    // first 23 plus an ellipsis, so a 30-character name shows as 24 characters.
    QString text = QString::fromLocal8Bit(cell.data(), static_cast<qsizetype>(cell.size()));
    if (text.size() > 24) text = text.left(23) + QChar(0x2026);
    return text;
}

// "3: Designator" with a header row, else "3 (e.g. C1)" from the first part.
QString ColumnLabel(const CellTable& table, int col) {
    // Rows count from 1 here, so RowCount() > 1 means row 1 exists. With the flag on, an empty
    // row-1 cell and "C1" in row 2 give "3 (e.g. C1)". With the flag off, row 1 itself is the
    // example.
    const bool header = table.FirstRowIsHeader() && table.RowCount() > 1;
    if (header && !table.CellView(col, 1).empty())
        return QStringLiteral("%1: %2").arg(col).arg(CellText(table, col, 1));
    const int firstPart = header ? 2 : 1;
    if (firstPart < table.RowCount() && !table.CellView(col, firstPart).empty())
        return QStringLiteral("%1 (e.g. %2)").arg(col).arg(CellText(table, col, firstPart));
    return QString::number(col);
}

}  // namespace

PlacementChoicesDialog::PlacementChoicesDialog(PlacementCommand command, const CellTable& table,
                                               const PlacementChoices& proposed,
                                               const QString& folder, QWidget* parent)
    : QDialog(parent), command_(command), folder_(folder) {
    const bool check = command == PlacementCommand::Check;
    setObjectName(check ? QStringLiteral("CheckPlacementDialog")
                        : QStringLiteral("ImportPlacementDialog"));
    setWindowTitle(check ? QStringLiteral("Check Against Placement")
                         : QStringLiteral("Import Placement File"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    // The files, with the buttons that change them.
    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("PlacementFiles"));
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The check lists a file for each board side and gets a taller list. The import lists only one
    // file.
    files_->setMaximumHeight(check ? 110 : 48);
    for (const QString& path : proposed.files)
        files_->addItem(path);
    auto* fileButtons = new QHBoxLayout;
    auto* choose =
        new QPushButton(check ? QStringLiteral("&Add Files…") : QStringLiteral("&Choose…"), this);
    fileButtons->addWidget(choose);
    if (check) {
        remove_ = new QPushButton(QStringLiteral("&Remove"), this);
        fileButtons->addWidget(remove_);
        connect(remove_, &QPushButton::clicked, this, [this] {
            // Deleting the selected items removes them from the list. Update then disables Remove
            // on an empty list and names the missing file.
            qDeleteAll(files_->selectedItems());
            Update();
        });
    }
    fileButtons->addStretch(1);
    auto* fileBox = new QVBoxLayout;
    fileBox->addWidget(files_);
    fileBox->addLayout(fileButtons);
    form->addRow(check ? QStringLiteral("Placement files\n(one per board side):")
                       : QStringLiteral("Placement file:"),
                 fileBox);
    connect(choose, &QPushButton::clicked, this, &PlacementChoicesDialog::ChooseFiles);

    // The reference column, by the names of the header row.
    refColumn_ = new QComboBox(this);
    refColumn_->setObjectName(QStringLiteral("ReferenceColumn"));
    // At least the used width, enough to reach the proposed column, and at least one entry, capped
    // at kMaxListedColumns. With a used width of 5 and refColumn 7, entries 0 to 7 are listed.
    const int columns =
        std::min(std::max({table.UsedWidth(), proposed.refColumn + 1, 1}), kMaxListedColumns);
    for (int col = 0; col < columns; ++col)
        refColumn_->addItem(ColumnLabel(table, col), col);
    // Each entry's index equals its column, so the proposed column is selected directly. A
    // proposal of 1000 or more selects the last entry.
    refColumn_->setCurrentIndex(std::clamp(proposed.refColumn, 0, columns - 1));
    QString why;
    (void)ProposedReferenceColumn(table, proposed.refColumn, &why);
    auto* refBox = new QVBoxLayout;
    refBox->addWidget(refColumn_);
    auto* whyLabel = new QLabel(why, this);
    whyLabel->setObjectName(QStringLiteral("ReferenceColumnSource"));
    whyLabel->setWordWrap(true);
    refBox->addWidget(whyLabel);
    form->addRow(QStringLiteral("Reference column:"), refBox);

    if (check) {
        dnpWords_ =
            new QLineEdit(QString::fromStdString(DoNotFitWordsText(proposed.doNotFit)), this);
        dnpWords_->setObjectName(QStringLiteral("DoNotFitWords"));
        dnpWords_->setCursorPosition(0);
        dnpColumns_ =
            new QLineEdit(QString::fromStdString(DoNotFitColumnsText(proposed.doNotFit)), this);
        dnpColumns_->setObjectName(QStringLiteral("DoNotFitColumns"));
        dnpColumns_->setPlaceholderText(QStringLiteral("none; or 3,5; or any"));
        form->addRow(QStringLiteral("Do-not-fit words:"), dnpWords_);
        form->addRow(QStringLiteral("Do-not-fit columns:"), dnpColumns_);
        form->addRow(
            QString(),
            new QLabel(QStringLiteral("Rows marked do-not-fit must not be placed."), this));
        // Only the columns text can make Choices give nothing, so only its changes rerun Update.
        connect(dnpColumns_, &QLineEdit::textChanged, this, &PlacementChoicesDialog::Update);
    } else {
        units_ = new QComboBox(this);
        units_->setObjectName(QStringLiteral("PlacementUnits"));
        for (const UnitsChoice& choice : kUnitsChoices) {
            units_->addItem(QString::fromUtf8(choice.label));
            // Selects the entry whose units and file unit both match. If none does, the first
            // entry added stays current.
            if (choice.units == proposed.units && choice.fileUnit == proposed.read.unit)
                units_->setCurrentIndex(units_->count() - 1);
        }
        form->addRow(QStringLiteral("Coordinates and rotation:"), units_);
    }

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("PlacementProblem"));
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    ok_ = buttons->addButton(check ? QStringLiteral("Check") : QStringLiteral("Import"),
                             QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Width 560, with the height the layout asks for.
    resize(560, sizeHint().height());
    // Runs once at the start, so OK is disabled from the outset when no file is proposed.
    Update();
}

void PlacementChoicesDialog::ChooseFiles() {
    KeepFileDialogStateInMemory();
    // Starts in the folder of the last listed file, else in the folder given to the constructor.
    const QString start = files_->count() > 0
                              ? QFileInfo(files_->item(files_->count() - 1)->text()).absolutePath()
                              : folder_;
    if (command_ == PlacementCommand::Check) {
        const QStringList paths = QFileDialog::getOpenFileNames(
            this, QStringLiteral("Add Placement Files"), start, PlacementFileFilter());
        for (const QString& path : paths)
            if (files_->findItems(path, Qt::MatchExactly).isEmpty()) files_->addItem(path);
    } else {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Import Placement File"), start, PlacementFileFilter());
        // A cancelled file dialog gives an empty path, which leaves the list as it was.
        if (!path.isEmpty()) {
            files_->clear();
            files_->addItem(path);
        }
    }
    Update();
}

std::optional<PlacementChoices> PlacementChoicesDialog::Choices() const {
    PlacementChoices choices;
    for (int i = 0; i < files_->count(); ++i)
        choices.files.append(files_->item(i)->text());
    if (choices.files.isEmpty()) return std::nullopt;
    choices.refColumn = refColumn_->currentData().toInt();
    if (units_ != nullptr) {
        // The max guards against index -1, which the box reports when nothing is selected.
        const UnitsChoice& choice = kUnitsChoices[std::max(0, units_->currentIndex())];
        choices.units = choice.units;
        choices.read.unit = choice.fileUnit;
    }
    if (dnpWords_ != nullptr) {
        choices.doNotFit.words = ParseWordList(dnpWords_->text().toStdString());
        // Parsed again here, because Update parses only to decide the message and keeps nothing.
        if (!ReadDoNotFitColumns(dnpColumns_->text().toStdString(), choices.doNotFit))
            return std::nullopt;
    }
    return choices;
}

void PlacementChoicesDialog::Update() {
    if (remove_ != nullptr) remove_->setEnabled(files_->count() > 0);
    QString problem;
    if (files_->count() == 0)
        problem = QStringLiteral("Choose a placement file.");
    else if (dnpColumns_ != nullptr) {
        // A throwaway rule, used only to test whether the text parses.
        DoNotFitRule rule;
        if (!ReadDoNotFitColumns(dnpColumns_->text().toStdString(), rule))
            problem = QStringLiteral("Do-not-fit columns: column numbers with commas, or any.");
    }
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
    // The same test that shows the problem also gates OK, so the dialog cannot be accepted while a
    // problem shows.
    ok_->setEnabled(problem.isEmpty());
}

}  // namespace tallovar
