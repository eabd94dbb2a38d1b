// File > Export > With Choices... and Excel Workbook...: the dialog's column
// list, source picker and preview on a small table, and the window's run of
// the export, its file and the choices it keeps.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>

#include "WindowFixture.h"
#include "app/dialogs/ExportDialog.h"
#include "app/grid/StringGrid.h"

namespace tallovar::testing {
namespace {

// Rows are written to grid rows 1 to 4, leaving row 0 unused, and first-row-is-header makes row 1
// the headings. No heading names a footprint, which lets tests see the dialog ask for one. TP1 is
// there for the TP* exclusion, and "=1+2" checks how formula-looking text is written out.
CellTable PartsTable() {
    CellTable table;
    ClearGrid(table);
    const std::vector<std::vector<std::string>> rows{{"Ref", "Value", "Pkg", "LCSC"},
                                                     {"R1 R2", "10k", "R_0603", "C25804"},
                                                     {"TP1", "TP", "TP_1mm", ""},
                                                     {"C1", "=1+2", "C_0402", "C1525"}};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
    // Four columns are in use, as reading a four-column file would set.
    table.SetLastCol(4);
    table.SetFirstRowIsHeader(true);
    return table;
}

// Reads the preview's column headings left to right, so a test can compare the visible column
// order in one expectation.
std::vector<QString> Headings(const QTableWidget& preview) {
    std::vector<QString> headings;
    for (int c = 0; c < preview.columnCount(); ++c)
        headings.push_back(preview.horizontalHeaderItem(c)->text());
    return headings;
}

// The dialog starts from the jlc-bom preset with TP* excluded and column 0 given as the reference
// column. Footprint has no matching heading, so the preview stays empty until table column 2 (Pkg)
// is chosen as its source. The later steps edit the column list and check that the preview and
// Request() both follow.
TEST(ExportDialog, PresetColumnsPickedRenamedMovedAndPreviewed) {
    const CellTable table = PartsTable();
    ExportChoices choices;
    choices.preset = "jlc-bom";
    choices.exclude = true;
    choices.excludeRefs = "TP*";
    ExportDialog dialog(table, choices, 0);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("Columns"));
    auto* preview = dialog.findChild<QTableWidget*>(QStringLiteral("Preview"));
    auto* source = dialog.findChild<QComboBox*>(QStringLiteral("Source"));
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("Message"));
    ASSERT_TRUE(list && preview && source && message);
    // One list entry for each of the preset's four output columns.
    ASSERT_EQ(list->count(), 4);
    // No header reads like a footprint: the message names the column, the
    // preview stays empty until one is picked.
    EXPECT_TRUE(message->text().startsWith(
        QStringLiteral("The jlc-bom export needs a column for \"Footprint\"")));
    EXPECT_EQ(preview->rowCount(), 0);
    list->setCurrentRow(2);
    // setCurrentIndex does not emit activated, because QComboBox emits that signal only for a
    // user's choice. The signal is emitted by hand so the dialog reacts as if Pkg had been picked.
    source->setCurrentIndex(source->findData(2));
    emit source->activated(source->currentIndex());
    EXPECT_EQ(Headings(*preview),
              (std::vector<QString>{"Comment", "Designator", "Footprint", "LCSC Part #"}));
    ASSERT_EQ(preview->rowCount(), 2);  // TP1 left out
    // The space-separated references "R1 R2" come out comma-separated.
    EXPECT_EQ(preview->item(0, 1)->text(), QStringLiteral("R1,R2"));
    EXPECT_EQ(preview->item(1, 0)->text(), QStringLiteral("'=1+2"));  // as the CSV writes it
    EXPECT_EQ(message->text(), QStringLiteral("Exported 2 rows. Excluded 1 reference: TP1."));

    // Untick LCSC, rename Comment, move Designator first.
    list->item(3)->setCheckState(Qt::Unchecked);
    list->item(0)->setText(QStringLiteral("Value"));
    ASSERT_TRUE(list->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
    // Unticked LCSC is gone, the renamed first column reads Value, and the move puts Designator
    // first.
    EXPECT_EQ(Headings(*preview), (std::vector<QString>{"Designator", "Value", "Footprint"}));
    const ExportRequest request = dialog.Request();
    EXPECT_EQ(request.choices.preset, "jlc-bom");
    EXPECT_TRUE(request.choices.exclude);
    ASSERT_EQ(request.options.columns.size(), 3u);
    // After the move the third output column is Footprint, still fed from table column 2 as picked
    // above.
    EXPECT_EQ(request.options.columns[2].column, 2);
}

// The export dialog hook is replaced so no dialog is shown. It records each ExportChoices the
// window offers and returns std::nullopt (a cancel) while answer is empty. Otherwise it builds a
// request from answer and the window's reference column, then attaches placementFiles.
class ExportWindow : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        previous_ = SetExportDialogHook([this](const CellTable&, const ExportChoices& choices,
                                               int refColumn) -> std::optional<ExportRequest> {
            shown.push_back(choices);
            if (!answer) return std::nullopt;
            ExportRequest request = RequestFromChoices(*answer, refColumn);
            request.placementFiles = placementFiles;
            return request;
        });
    }
    void TearDown() override {
        // The hook captures this, so the previous hook goes back before the fixture is destroyed.
        SetExportDialogHook(previous_);
        WindowFixture::TearDown();
    }

    std::vector<ExportChoices> shown;
    std::optional<ExportChoices> answer;
    std::vector<std::string> placementFiles;

  private:
    ExportDialogHook previous_;
};

// order-list writes value, reference count and references. R1 R2 becomes 10k with quantity 2, TP1
// is dropped by TP*, and "=1+2" is written with a leading quote. The second trigger cancels, so
// the only thing it shows is what the window kept from the first run.
TEST_F(ExportWindow, RunsTheChosenExportAndKeepsTheChoices) {
    auto window = CreateWindow();
    window->Table() = PartsTable();
    // The table was replaced directly, so the grid is told before the export reads it.
    window->StringGrid1->TableChanged();
    ExportChoices choices;
    choices.preset = "order-list";
    choices.exclude = true;
    choices.excludeRefs = "TP*";
    choices.rotationOffsets = "SOT-23=180";
    answer = choices;
    const QString path = Path(QStringLiteral("order.csv"));
    Choose(path);
    Item(*window, "ExportChoices1")->trigger();
    EXPECT_EQ(ReadFile(path),
              "Part Number,Quantity,Customer Reference\r\n10k,2,R1 R2\r\n'=1+2,1,C1\r\n");
    EXPECT_TRUE(messages.empty());
    // The next run starts from the kept choices; the references offered
    // start as the default list.
    answer.reset();
    Item(*window, "ExportChoices1")->trigger();
    ASSERT_EQ(shown.size(), 2u);
    // The first run offers the default exclusion list with exclusion switched off, whatever the
    // answer then chose.
    EXPECT_EQ(shown[0].excludeRefs, "TP*,FID*,MH*,H*,LOGO*");
    EXPECT_FALSE(shown[0].exclude);
    EXPECT_EQ(shown[1].preset, "order-list");
    EXPECT_EQ(shown[1].excludeRefs, "TP*");
    EXPECT_EQ(shown[1].rotationOffsets, "SOT-23=180");
}

TEST_F(ExportWindow, PlacementFilesChosenForTheCpl) {
    auto window = CreateWindow();
    window->Table() = PartsTable();
    window->StringGrid1->TableChanged();
    const QString pos = Path(QStringLiteral("top.pos"));
    WriteFile(pos,
              "# Ref Val Package PosX PosY Rot Side\nR1 10k R 1.0 2.0 90 top\n"
              "R2 10k R 3.0 4.0 0 bottom\nC1 x C 5 6 180 top\n");
    ExportChoices choices;
    choices.preset = "jlc-cpl";
    choices.exclude = true;
    choices.excludeRefs = "TP*";
    answer = choices;
    placementFiles = {pos.toStdString()};
    const QString csv = Path(QStringLiteral("cpl.csv"));
    Choose(csv);
    Item(*window, "ExportChoices1")->trigger();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFile(csv),
              "Designator,Mid X,Mid Y,Layer,Rotation\r\nR1,1mm,2mm,Top,90\r\n"
              "R2,3mm,4mm,Bottom,0\r\nC1,5mm,6mm,Top,180\r\n");
}

// With no placement files, jlc-cpl needs a Mid X column the table lacks, so the window shows one
// refusal and creates no file. The workbook export then writes an .xlsx, which is a ZIP archive
// and so begins with the bytes "PK".
TEST_F(ExportWindow, RefusalIsShownAndWorkbookIsWritten) {
    auto window = CreateWindow();
    window->Table() = PartsTable();
    window->StringGrid1->TableChanged();
    ExportChoices choices;
    choices.preset = "jlc-cpl";
    answer = choices;
    const QString csv = Path(QStringLiteral("cpl.csv"));
    Choose(csv);
    Item(*window, "ExportChoices1")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].second.startsWith(
        QStringLiteral("The jlc-cpl export needs a column for \"Mid X\"")));
    EXPECT_FALSE(QFile::exists(csv));

    const QString book = Path(QStringLiteral("table.xlsx"));
    Choose(book);
    Item(*window, "ExportXlsx1")->trigger();
    EXPECT_TRUE(ReadFile(book).starts_with("PK"));
}

}  // namespace
}  // namespace tallovar::testing
