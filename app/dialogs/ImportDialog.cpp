/*
 * Builds the dialog that sets how delimited text is imported: boxes for encoding, separator,
 * header, preamble, trailer, header line, table and sheet, above a grid that previews the rows.
 * Every change of a box runs Refresh, which reads the sample again with Choices() through
 * ReadImportPreview; ShowFound then rewrites the automatic entries and the sheet list from what
 * that reading found, and ShowRows fills the grid and its caption. The sheet is kept in sheet_
 * rather than read back from SheetBox, because SheetBox is rebuilt on each refresh.
 * AskImportChoices runs the dialog, or hands it to the test hook, and gives its choices on accept.
 */
#include "app/dialogs/ImportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/grid/CellTableModel.h"
#include "core/text/DelimitedRecordReader.h"
#include "settings/ImportChoices.h"

namespace tallovar {

namespace {

// A line of a million separators is a valid table, but not one to show: the
// preview stops at this many columns and this many characters a cell.
constexpr std::size_t kPreviewColumns = 256;
// Counted in QString characters, after decoding, not in bytes of the sample.
constexpr qsizetype kPreviewCellLength = 1000;
// Columns as wide as their text in the preview, up to this many pixels.
constexpr int kPreviewColumnWidth = 200;

// Shared by SetImportDialogHook and AskImportChoices; an empty hook means the real modal dialog.
ImportDialogHook& Hook() {
    static ImportDialogHook hook;
    return hook;
}

// Preview cells are decoded with the system's local 8-bit encoding.
QString FromLocal8Bit(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// A box of choices, each entry holding its enum value.
template <typename Choice>
QComboBox* ChoiceBox(QWidget* parent, const char* name,
                     std::initializer_list<std::pair<Choice, const char*>> entries,
                     Choice current) {
    // Each entry stores its enum value as int item data. findData gives -1 when current is not
    // among the entries, and std::max turns that into 0, the first entry.
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const auto& [choice, text] : entries)
        box->addItem(QString::fromUtf8(text), static_cast<int>(choice));
    box->setCurrentIndex(std::max(0, box->findData(static_cast<int>(current))));
    return box;
}

// Casts back the int that ChoiceBox stored on the current entry.
template <typename Choice>
Choice Chosen(const QComboBox& box) {
    return static_cast<Choice>(box.currentData().toInt());
}

// Why the preview holds no row, as the import would say it.
std::string EmptyPreviewText(const DelimitedTextSummary& summary) {
    if (summary.plan.headerLineMissing)
        return "The text has no line " + std::to_string(summary.headerLine) + ".";
    if (summary.table == 2 && !summary.sections.secondTable)
        return "The text holds no second table.";
    return "No rows to import.";
}

// Plural(1, "row", "rows") gives "1 row"; counts of 0 and 2 give "0 rows" and "2 rows".
QString Plural(std::size_t count, const char* one, const char* many) {
    return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? one : many);
}

}  // namespace

ImportDialog::ImportDialog(const QString& title, ImportSample sample,
                           const DelimitedTextOptions& choices, QWidget* parent)
    : QDialog(parent), sample_(std::move(sample)), sheet_(choices.sheet) {
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(title);

    // The automatic entries come first; their text says what was found.
    EncodingBox = ChoiceBox<EncodingChoice>(this, "EncodingBox",
                                            {{EncodingChoice::Auto, "Automatic"},
                                             {EncodingChoice::Utf8, "UTF-8"},
                                             {EncodingChoice::Utf16, "UTF-16"},
                                             {EncodingChoice::Windows1252, "Windows-1252"}},
                                            choices.encoding);
    SeparatorBox = ChoiceBox<SeparatorChoice>(this, "SeparatorBox",
                                              {{SeparatorChoice::Auto, "Automatic"},
                                               {SeparatorChoice::Tab, "Tab"},
                                               {SeparatorChoice::Comma, "Comma"},
                                               {SeparatorChoice::Semicolon, "Semicolon"},
                                               {SeparatorChoice::Aligned, "Aligned columns"}},
                                              choices.separator);
    HeaderBox = ChoiceBox<HeaderChoice>(
        this, "HeaderBox",
        {{HeaderChoice::Auto, "Automatic"}, {HeaderChoice::Yes, "Yes"}, {HeaderChoice::No, "No"}},
        choices.header);
    PreambleBox = ChoiceBox<PreambleChoice>(
        this, "PreambleBox", {{PreambleChoice::Auto, "Leave out"}, {PreambleChoice::Keep, "Keep"}},
        choices.preamble);
    TrailerBox = ChoiceBox<TrailerChoice>(
        this, "TrailerBox", {{TrailerChoice::Auto, "Leave out"}, {TrailerChoice::Keep, "Keep"}},
        choices.trailer);
    // Value 0 shows "As found" through the special value text; the range stops at kMostHeaderLine.
    HeaderLineBox = new QSpinBox(this);
    HeaderLineBox->setObjectName(QStringLiteral("HeaderLineBox"));
    HeaderLineBox->setRange(0, kMostHeaderLine);
    HeaderLineBox->setSpecialValueText(QStringLiteral("As found"));
    HeaderLineBox->setValue(choices.headerLine);
    TableBox = new QComboBox(this);
    TableBox->setObjectName(QStringLiteral("TableBox"));
    TableBox->addItem(QStringLiteral("First"), 1);
    TableBox->addItem(QStringLiteral("Second"), 2);
    // Any table value other than 2 selects the first table.
    TableBox->setCurrentIndex(choices.table == 2 ? 1 : 0);
    // Left empty here; ShowFound fills it from the sheets the sample holds.
    SheetBox = new QComboBox(this);
    SheetBox->setObjectName(QStringLiteral("SheetBox"));

    auto* choiceGrid = new QGridLayout;
    // Each label takes the even grid column and its box the odd one after it, so the stretch on
    // columns 1 and 3 widens only the boxes. The buddy lets the label's & key move focus to the
    // box.
    const auto addChoice = [&](int row, int column, const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        choiceGrid->addWidget(label, row, column * 2);
        choiceGrid->addWidget(box, row, column * 2 + 1);
    };
    addChoice(0, 0, QStringLiteral("&Encoding:"), EncodingBox);
    addChoice(0, 1, QStringLiteral("&Separator:"), SeparatorBox);
    addChoice(1, 0, QStringLiteral("First row is &header:"), HeaderBox);
    addChoice(1, 1, QStringLiteral("&Preamble lines:"), PreambleBox);
    addChoice(2, 0, QStringLiteral("Header is &line:"), HeaderLineBox);
    addChoice(2, 1, QStringLiteral("&Trailer lines:"), TrailerBox);
    addChoice(3, 0, QStringLiteral("T&able:"), TableBox);
    addChoice(3, 1, QStringLiteral("S&heet:"), SheetBox);
    choiceGrid->setColumnStretch(1, 1);
    choiceGrid->setColumnStretch(3, 1);

    RowsLabel = new QLabel(this);
    RowsLabel->setObjectName(QStringLiteral("RowsLabel"));
    PreviewTable = new QTableWidget(this);
    PreviewTable->setObjectName(QStringLiteral("PreviewTable"));
    PreviewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewTable->setWordWrap(false);
    PreviewTable->verticalHeader()->setDefaultSectionSize(CellTable::kDefaultRowHeight);
    PreviewTable->horizontalHeader()->setDefaultSectionSize(CellTable::kDefaultColWidth);
    // A label cut short keeps its number, which starts it.
    PreviewTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ImportButton = buttons->button(QDialogButtonBox::Ok);
    ImportButton->setText(QStringLiteral("&Import"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choiceGrid);
    layout->addWidget(RowsLabel);
    layout->addWidget(PreviewTable, 1);
    layout->addWidget(buttons);
    resize(760, 520);

    // SheetBox is left out: ShowFound clears and refills it on each refresh, and only a choice the
    // user makes should change sheet_.
    for (QComboBox* box : {EncodingBox, SeparatorBox, HeaderBox, PreambleBox, TrailerBox, TableBox})
        connect(box, &QComboBox::currentIndexChanged, this, &ImportDialog::Refresh);
    connect(HeaderLineBox, &QSpinBox::valueChanged, this, &ImportDialog::Refresh);
    connect(SheetBox, &QComboBox::activated, this, [this](int index) {
        // The sheet is named by its 1-based number as text: choosing the first entry gives "1".
        sheet_ = SheetChoice::Named(std::to_string(index + 1));
        Refresh();
    });
    // Fills the automatic entries and the preview before the dialog is first shown.
    Refresh();
}

// The table comes from the item data, 1 or 2, not from the row index.
DelimitedTextOptions ImportDialog::Choices() const {
    return {.separator = Chosen<SeparatorChoice>(*SeparatorBox),
            .encoding = Chosen<EncodingChoice>(*EncodingBox),
            .header = Chosen<HeaderChoice>(*HeaderBox),
            .preamble = Chosen<PreambleChoice>(*PreambleBox),
            .trailer = Chosen<TrailerChoice>(*TrailerBox),
            .table = TableBox->currentData().toInt(),
            .headerLine = HeaderLineBox->value(),
            .sheet = sheet_};
}

// The preview is read first, since ShowFound and ShowRows both work from preview_.
void ImportDialog::Refresh() {
    preview_ = ReadImportPreview(sample_, Choices());
    ShowFound();
    ShowRows();
}

void ImportDialog::ShowFound() {
    const ImportPlan& found = preview_.Summary.plan;
    const auto automatic = [](const char* what) {
        return QStringLiteral("Automatic (%1)").arg(QString::fromUtf8(what));
    };
    // Entry 0 is the automatic one in each ChoiceBox, as each list starts with it; a found header
    // row reads "Automatic (yes)".
    EncodingBox->setItemText(0, automatic(EncodingName(found.reading.encoding)));
    SeparatorBox->setItemText(0, automatic(PlanFormatName(found)));
    HeaderBox->setItemText(0, automatic(found.headerRow ? "yes" : "no"));
    // Kept lines are not counted; the entry then says nothing of them.
    PreambleBox->setItemText(
        0, Chosen<PreambleChoice>(*PreambleBox) == PreambleChoice::Keep
               ? QStringLiteral("Leave out")
               : QStringLiteral("Leave out (%1 found)")
                     .arg(found.preambleLines == 0 ? QStringLiteral("none")
                                                   : Plural(found.preambleLines, "line", "lines")));
    const TableSectionsFound& sections = preview_.Summary.sections;
    TrailerBox->setItemText(0, Chosen<TrailerChoice>(*TrailerBox) == TrailerChoice::Keep
                                   ? QStringLiteral("Leave out")
                                   : QStringLiteral("Leave out (%1 found)")
                                         .arg(sections.trailerRows == 0
                                                  ? QStringLiteral("none")
                                                  : Plural(sections.trailerRows, "line", "lines")));
    // The second table is there to choose only when the text holds one.
    const QString title = QString::fromStdString(sections.secondTitle);
    // With a second table found, entry 1 reads, for example, "Second: untitled (3 rows)".
    TableBox->setItemText(1, sections.secondTable
                                 ? QStringLiteral("Second: %1 (%2)")
                                       .arg(title.isEmpty() ? QStringLiteral("untitled") : title,
                                            Plural(sections.secondRows, "row", "rows"))
                                 : QStringLiteral("Second"));
    // Stays enabled while Second is already chosen even if none was found, so the user can switch
    // back to First.
    TableBox->setEnabled(sections.secondTable || TableBox->currentIndex() == 1);
    // Sheets by their number: two sheets may share no name, but a name may
    // look like another's number.
    const QSignalBlocker quiet(SheetBox);
    SheetBox->clear();
    for (const std::string& name : preview_.Sheets)
        SheetBox->addItem(QString::fromStdString(name));
    // Selects the entry whose name equals the summary's sheet; when none matches, the first entry
    // added stays current.
    const std::string_view shown = preview_.Summary.sheet.Name();
    for (std::size_t i = 0; i < preview_.Sheets.size(); ++i)
        if (preview_.Sheets[i] == shown) SheetBox->setCurrentIndex(static_cast<int>(i));
    SheetBox->setEnabled(!preview_.Sheets.empty());
}

void ImportDialog::ShowRows() {
    const std::vector<std::vector<std::string>>& rows = preview_.Rows;
    // "All" only when the sample is the whole text and the summary counts no more rows than the
    // preview holds; otherwise "The first".
    const bool all = sample_.Whole && preview_.Summary.rows <= rows.size();
    std::string notes = PlanNotes(preview_.Summary.plan);
    // The sections note goes before the plan notes, joined by ", " when both are there.
    if (const std::string left = SectionsNote(preview_.Summary); !left.empty())
        notes = left + (notes.empty() ? "" : ", ") + notes;
    RowsLabel->setText(
        rows.empty()
            ? QString::fromStdString(EmptyPreviewText(preview_.Summary))
            : QStringLiteral("%1 %2, as they will land in the grid%3:")
                  .arg(all ? QStringLiteral("All") : QStringLiteral("The first"),
                       Plural(rows.size(), "row", "rows"),
                       notes.empty() ? QString()
                                     : QStringLiteral(" (%1)").arg(QString::fromStdString(notes))));

    // The widest row sets the column count, capped at kPreviewColumns; for rows of 3 and 7 cells
    // the grid gets 7 columns.
    std::size_t columns = 0;
    for (const std::vector<std::string>& row : rows)
        columns = std::max(columns, row.size());
    columns = std::min(columns, kPreviewColumns);
    // The first row is treated as the header only when the plan found one and there is a row to
    // show.
    const bool header = preview_.Summary.plan.headerRow && !rows.empty();

    PreviewTable->clear();
    PreviewTable->setRowCount(static_cast<int>(rows.size()));
    PreviewTable->setColumnCount(static_cast<int>(columns));
    QFont bold = PreviewTable->font();
    bold.setBold(true);
    for (std::size_t col = 0; col < columns; ++col) {
        // Columns past the end of a short header row get an empty name for ColumnLabel.
        const std::string_view name =
            header && col < rows.front().size() ? std::string_view(rows.front()[col]) : "";
        PreviewTable->setHorizontalHeaderItem(
            static_cast<int>(col),
            new QTableWidgetItem(CellTableModel::ColumnLabel(static_cast<int>(col), name)));
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Cells past the column cap are dropped, and a short row leaves its remaining grid cells
        // empty.
        const std::size_t cells = std::min(rows[r].size(), columns);
        for (std::size_t col = 0; col < cells; ++col) {
            auto* item = new QTableWidgetItem(FromLocal8Bit(rows[r][col]).left(kPreviewCellLength));
            if (header && r == 0) item->setFont(bold);
            PreviewTable->setItem(static_cast<int>(r), static_cast<int>(col), item);
        }
    }
    // Fit the columns to their text first, then cut any wider than kPreviewColumnWidth back to
    // that width.
    PreviewTable->resizeColumnsToContents();
    for (int col = 0; col < PreviewTable->columnCount(); ++col)
        PreviewTable->setColumnWidth(col,
                                     std::min(PreviewTable->columnWidth(col), kPreviewColumnWidth));
}

// ConfirmOverwrite is not named here, so it keeps its default of true.
FileDialog PartsListFileDialog() {
    return {.Name = QStringLiteral("OpenDialog3"),
            .DialogMode = FileDialog::Mode::Open,
            .Filter = QStringLiteral("Parts lists *.csv *.tsv *.txt *.tab *.xlsx "
                                     "(*.csv *.tsv *.txt *.tab *.xlsx *.CSV *.TSV *.TXT *.TAB "
                                     "*.XLSX);;All files (*)"),
            .DefaultSuffix = {},
            .FileName = {},
            .InitialDir = {},
            .SelectedFilter = {}};
}

ImportDialogHook SetImportDialogHook(ImportDialogHook hook) {
    ImportDialogHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

std::optional<DelimitedTextOptions> AskImportChoices(const QString& title, ImportSample sample,
                                                     const DelimitedTextOptions& choices,
                                                     QWidget* parent) {
    ImportDialog dialog(title, std::move(sample), choices, parent);
    // The hook gets the built dialog, so it can set the boxes before Choices is read; false from
    // the hook or a rejected dialog gives nothing.
    const bool accepted = Hook() ? Hook()(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted) return std::nullopt;
    return dialog.Choices();
}

}  // namespace tallovar
