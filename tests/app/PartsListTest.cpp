// The parts-list import dialog and the commands around it: File > Import >
// Parts List, Edit > Paste Special, a dropped .csv file, File > Export > CSV
// and the table's header flag in the window and the settings file.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <functional>

#include "WindowFixture.h"
#include "app/dialogs/ImportDialog.h"
#include "app/grid/CellTableModel.h"
#include "app/grid/StringGrid.h"
#include "app/window/CsvExport.h"
#include "core/io/FileIO.h"
#include "core/io/import/DelimitedImport.h"
#include "lib/PlixCustIni.h"
#include "tests/support/Files.h"

namespace tallovar::testing {
namespace {

// The test data folder, given to the build as TALLOVAR_TEST_DATA.
const QString kSamples = QStringLiteral(TALLOVAR_TEST_DATA);

// Semicolons, two preamble lines (fewer fields than half the table's five),
// a header row and a quoted cell that holds the separator.
const std::string kSemicolonList =
    "Bill of materials\r\n"
    "Date:;2024-05-01\r\n"
    "Ref;Qty;Value;Footprint;Description\r\n"
    "C1;1;\"100n; 16V\";C_0603;Decoupling\r\n"
    "R1;2;10k;R_0603;\r\n";

template <typename Choice>
void Pick(QComboBox& box, Choice choice) {
    // Each box holds its choice's enum value as item data, so the item is found by that value. An
    // ASSERT in this void helper returns from Pick only, and the calling test goes on.
    const int index = box.findData(static_cast<int>(choice));
    ASSERT_GE(index, 0);
    box.setCurrentIndex(index);
}

// Declared ahead because PreviewCell calls it before its definition.
QString Cell(const QTableWidget& table, int row, int col);
// The same, where a fixture's Cell hides it.
QString PreviewCell(const QTableWidget& table, int row, int col) {
    return Cell(table, row, col);
}

QString Cell(const QTableWidget& table, int row, int col) {
    const QTableWidgetItem* item = table.item(row, col);
    // A cell with no item reads as an empty string.
    return item == nullptr ? QString() : item->text();
}

QString HeaderLabel(const QTableWidget& table, int col) {
    return table.horizontalHeaderItem(col)->text();
}

bool Bold(const QTableWidget& table, int row, int col) {
    return table.item(row, col)->font().bold();
}

// ---- The dialog on its own ---------------------------------------------------

TEST(ImportDialogPreview, ShowsWhatItFoundAndTheRowsAsTheyLand) {
    // kSemicolonList has 5 lines. Its 2 preamble lines have 1 and 2 fields, fewer than half of 5,
    // so they are left out and 3 rows remain: the header, C1 and R1.
    ImportDialog dialog(QStringLiteral("Import"), TextSample(kSemicolonList), {});
    EXPECT_EQ(dialog.EncodingBox->currentText(), "Automatic (UTF-8)");
    EXPECT_EQ(dialog.SeparatorBox->currentText(), "Automatic (semicolon)");
    EXPECT_EQ(dialog.HeaderBox->currentText(), "Automatic (yes)");
    EXPECT_EQ(dialog.PreambleBox->currentText(), "Leave out (2 lines found)");
    EXPECT_EQ(dialog.RowsLabel->text(), "All 3 rows, as they will land in the grid:");

    const QTableWidget& table = *dialog.PreviewTable;
    ASSERT_EQ(table.rowCount(), 3);
    ASSERT_EQ(table.columnCount(), 5);
    EXPECT_EQ(Cell(table, 0, 0), "Ref");
    // The quoted cell keeps its semicolon as text.
    EXPECT_EQ(Cell(table, 1, 2), "100n; 16V");
    EXPECT_EQ(Cell(table, 2, 3), "R_0603");
    EXPECT_EQ(Cell(table, 2, 4), "");
    // Each column label shows the column's number, then the header row's text.
    EXPECT_EQ(HeaderLabel(table, 0), "0 Ref");
    EXPECT_EQ(HeaderLabel(table, 2), "2 Value");
    // Row 0 is bold because it is the header row; data rows are not.
    EXPECT_TRUE(Bold(table, 0, 1));
    EXPECT_FALSE(Bold(table, 1, 1));
}

TEST(ImportDialogPreview, FollowsEveryChangedChoice) {
    ImportDialog dialog(QStringLiteral("Import"), TextSample(kSemicolonList), {});
    const QTableWidget& table = *dialog.PreviewTable;

    // Keeping the preamble puts the 2 lines back as rows 0 and 1, giving 5 rows, and the Leave out
    // item then loses its count.
    Pick(*dialog.PreambleBox, PreambleChoice::Keep);
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(Cell(table, 0, 0), "Bill of materials");
    EXPECT_EQ(Cell(table, 1, 1), "2024-05-01");
    EXPECT_EQ(dialog.PreambleBox->itemText(0), "Leave out");

    Pick(*dialog.PreambleBox, PreambleChoice::Auto);
    // Without a header the row count stays at 3, row 0 loses its bold and the labels show only the
    // number.
    Pick(*dialog.HeaderBox, HeaderChoice::No);
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_FALSE(Bold(table, 0, 0));
    EXPECT_EQ(HeaderLabel(table, 2), "2");

    // kSemicolonList holds no comma, so every line is one field and the table is one column wide.
    // With one field per line, no line falls below half the width, so no line is preamble.
    Pick(*dialog.SeparatorBox, SeparatorChoice::Comma);
    EXPECT_EQ(table.columnCount(), 1);
    EXPECT_EQ(Cell(table, 0, 0), "Bill of materials");  // no line is a table's now
    EXPECT_EQ(dialog.PreambleBox->itemText(0), "Leave out (none found)");

    // Choices() reports the boxes as set: the Auto choices stay Auto rather than what they
    // resolved to.
    const DelimitedTextOptions choices = dialog.Choices();
    EXPECT_EQ(choices.separator, SeparatorChoice::Comma);
    EXPECT_EQ(choices.encoding, EncodingChoice::Auto);
    EXPECT_EQ(choices.header, HeaderChoice::No);
    EXPECT_EQ(choices.preamble, PreambleChoice::Auto);
}

// EAGLE's part list: the dialog finds its aligned columns, and the choice
// takes the reader from a separator to them and back.
TEST(ImportDialogPreview, FindsAlignedColumnsAndOffersThem) {
    // An aligned-column file. The automatic separator resolves to aligned columns, 8 of them, and
    // 3 preamble lines are left out.
    ImportDialog dialog(
        QStringLiteral("Import"),
        FileSample(QFile::encodeName(kSamples + "/fixtures/eagle-partlist.txt").toStdString()), {});
    const QTableWidget& table = *dialog.PreviewTable;
    EXPECT_EQ(dialog.SeparatorBox->itemText(0), "Automatic (aligned columns)");
    EXPECT_EQ(table.columnCount(), 8);
    EXPECT_EQ(Cell(table, 0, 4), "Parts");
    EXPECT_EQ(Cell(table, 1, 4), "C1, C2, C3, C4, C5, C6");
    EXPECT_EQ(Cell(table, 7, 1), "");  // a blank value
    EXPECT_EQ(dialog.PreambleBox->itemText(0), "Leave out (3 lines found)");

    // Forcing comma gives 7 columns. Choosing aligned again brings back the 8, and the item shown
    // drops its Automatic prefix.
    Pick(*dialog.SeparatorBox, SeparatorChoice::Comma);
    EXPECT_EQ(table.columnCount(), 7);
    Pick(*dialog.SeparatorBox, SeparatorChoice::Aligned);
    EXPECT_EQ(dialog.SeparatorBox->currentText(), "Aligned columns");
    EXPECT_EQ(table.columnCount(), 8);
    EXPECT_EQ(Cell(table, 1, 5), "CAPACITOR, European symbol");
    EXPECT_EQ(dialog.Choices().separator, SeparatorChoice::Aligned);
}

TEST(ImportDialogPreview, StartsFromTheGivenChoices) {
    // Every choice is given. Read with a semicolon separator, the comma text stays one cell,
    // 'a,b', and the kept preamble leaves row 0 as the file's first line.
    ImportDialog dialog(QStringLiteral("Import"), TextSample("a,b\r\n1,2\r\n"),
                        {.separator = SeparatorChoice::Semicolon,
                         .encoding = EncodingChoice::Windows1252,
                         .header = HeaderChoice::Yes,
                         .preamble = PreambleChoice::Keep});
    EXPECT_EQ(dialog.SeparatorBox->currentText(), "Semicolon");
    EXPECT_EQ(dialog.EncodingBox->currentText(), "Windows-1252");
    EXPECT_EQ(dialog.HeaderBox->currentText(), "Yes");
    EXPECT_EQ(dialog.PreambleBox->currentText(), "Keep");
    EXPECT_EQ(PreviewCell(*dialog.PreviewTable, 0, 0), "a,b");
}

TEST(ImportDialogPreview, SaysWhenItKeptARowThatLooksLikeAPart) {
    // The first line looks like a part, so the header choice resolves to no and the label says
    // why.
    ImportDialog dialog(QStringLiteral("Import"),
                        TextSample("J1,USB_C,USB_C_Receptacle\nC1,100n,0402\nR1,10k,0603\n"), {});
    EXPECT_EQ(dialog.HeaderBox->currentText(), "Automatic (no)");
    EXPECT_EQ(dialog.RowsLabel->text(),
              "All 3 rows, as they will land in the grid (row 1 kept as data: it looks like a "
              "part; choose Header: yes if it is one):");
    EXPECT_EQ(PreviewCell(*dialog.PreviewTable, 0, 0), "J1");
}

TEST(ImportDialogPreview, ARealExportWithItsPreamble) {
    ImportDialog dialog(
        QStringLiteral("Import"),
        FileSample(QFile::encodeName(kSamples + "/partslists/tillitis-tp1-bom.csv").toStdString()),
        {});
    // A comma file with 5 preamble lines; the header labels carry the header row's text.
    EXPECT_EQ(dialog.SeparatorBox->currentText(), "Automatic (comma)");
    EXPECT_EQ(dialog.PreambleBox->currentText(), "Leave out (5 lines found)");
    const QTableWidget& table = *dialog.PreviewTable;
    EXPECT_EQ(HeaderLabel(table, 1), "1 Qnty");
    EXPECT_EQ(Cell(table, 2, 0), "FID1,FID2,FID3");
    EXPECT_EQ(Cell(table, 2, 1), "3");
}

// On every real list of the test data, the preview holds exactly the first
// rows the reader gives for the whole file, and finds what it finds.
TEST(ImportDialogPreview, ShowsTheFirstRowsOfEveryRealListAsTheReaderReadsThem) {
    const QStringList names = QDir(kSamples + "/partslists").entryList(QDir::Files);
    // The ASSERT catches a missing or empty folder, which would otherwise pass with nothing
    // checked.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const std::string path = QFile::encodeName(kSamples + "/partslists/" + name).toStdString();
        const ImportPreview preview = ReadImportPreview(FileSample(path), {});
        const DelimitedTextResult whole = ReadDelimitedText(ReadWholeFileBytes(path), {});
        // The preview holds at most kPreviewRows rows; a shorter file is compared in full.
        const std::size_t shown = std::min(whole.rows.size(), kPreviewRows);
        EXPECT_EQ(preview.Rows, std::vector<std::vector<std::string>>(whole.rows.begin(),
                                                                      whole.rows.begin() + shown))
            << name.toStdString();
        // The plan found from the sample must equal the plan found from the whole file.
        EXPECT_TRUE(preview.Summary.plan == whole.summary.plan) << name.toStdString();
    }
}

TEST(ImportDialogPreview, AFileSampleIsTheStartOfALargeFile) {
    const TempFolder folder;
    const std::string path = folder / "large.csv";
    std::string bytes;
    // 13-byte lines are added until the file is 1.5 times the sample size, so it cannot fit in one
    // sample.
    while (bytes.size() < kPlanSampleBytes * 3 / 2)
        bytes += "R1,10k,0603\r\n";
    WriteBytes(path, bytes);
    const ImportSample sample = FileSample(path);
    EXPECT_FALSE(sample.Whole);
    // A file sample is cut at exactly kPlanSampleBytes, not at a line end.
    EXPECT_EQ(sample.Bytes, bytes.substr(0, kPlanSampleBytes));

    // A file of exactly kPlanSampleBytes bytes counts as whole, so the size limit is inclusive.
    WriteBytes(path, bytes.substr(0, kPlanSampleBytes));
    EXPECT_TRUE(FileSample(path).Whole);
}

// The start of a long text is read up to its last whole line: a character cut
// in two at the end of the sample neither shows nor makes the text look like
// another encoding.
TEST(ImportDialogPreview, TheSampleOfALongTextEndsAtItsLastWholeLine) {
    // Lines of 9 bytes each, whatever their line end: the sample ends inside
    // a euro sign.
    for (const std::string_view lineEnd : {"\r\n", "\n", "\r"}) {
        // The euro sign is 3 bytes in UTF-8. 'AB', the sign and ';' make 6 bytes, and the tail
        // makes 3: 'x' with CRLF, or 'xy' with a one-byte end. Each line is therefore 9 bytes.
        const std::string last = lineEnd.size() == 2 ? "x" : "xy";
        const std::string line = "AB\u20AC;" + last + std::string(lineEnd);
        ASSERT_EQ(line.size(), 9u);
        std::string text;
        // The loop runs while the text is no longer than the sample, so the text ends up longer
        // and the sample cannot be whole.
        while (text.size() <= kPlanSampleBytes)
            text += line;
        const ImportSample sample = TextSample(text);
        ASSERT_FALSE(sample.Whole);
        ASSERT_EQ(sample.Bytes.size(), kPlanSampleBytes);
        // SIZE_MAX lets through as many rows as the sample holds, so the row count can be checked
        // against the whole lines.
        const ImportPreview preview = ReadImportPreview(sample, {}, SIZE_MAX);
        EXPECT_EQ(preview.Summary.plan.reading.encoding, TextEncoding::Utf8);
        // Integer division counts the whole 9-byte lines in the sample. The cut line is dropped,
        // so no row holds part of a character and the encoding stays UTF-8.
        ASSERT_EQ(preview.Rows.size(), kPlanSampleBytes / 9) << lineEnd.size();
        for (const std::vector<std::string>& row : preview.Rows)
            ASSERT_EQ(row, (std::vector<std::string>{"AB\u20AC", last}));
    }
}

// ---- The commands ------------------------------------------------------------

class PartsList : public WindowFixture {
  protected:
    // What an import dialog showed when it came up.
    struct Shown {
        QString Title;
        DelimitedTextOptions Choices;
        ImportPreview Preview;
    };

    void SetUp() override {
        WindowFixture::SetUp();
        // Records each import dialog's title, choices and preview as it comes up, before answer
        // can change them, then returns answer's result.
        previousHook_ = SetImportDialogHook([this](ImportDialog& dialog) {
            shown.push_back({dialog.windowTitle(), dialog.Choices(), dialog.Preview()});
            return answer ? answer(dialog) : false;
        });
        // Each test starts with a window already made, and with a parts folder under the fixture's
        // path for the files it writes.
        window = CreateWindow();
        QDir().mkpath(Path("parts"));
    }
    void TearDown() override {
        window.reset();
        SetImportDialogHook(std::move(previousHook_));
        WindowFixture::TearDown();
    }

    [[nodiscard]] std::string Cell(int col, int row) const {
        return window->Table().Cell(col, row);
    }
    [[nodiscard]] QString Status() const { return window->statusBar()->currentMessage(); }
    // Reads a key from any section of the settings file as it stands now. It gives '(none)' when
    // the key is absent, so an empty value and a missing key differ.
    [[nodiscard]] std::string Stored(const std::string& section, const std::string& key) const {
        return TPlixIniFile(QFile::encodeName(IniFile()).toStdString())
            .FetchValue(section, key, "(none)");
    }

    std::unique_ptr<TForm1> window;
    std::function<bool(ImportDialog&)> answer;  // empty: the dialog is cancelled
    std::vector<Shown> shown;

  private:
    ImportDialogHook previousHook_;
};

// Accepts the dialog as it came up.
const auto kImport = [](ImportDialog&) { return true; };

TEST_F(PartsList, ImportThroughTheDialogReplacesTheTableAndSaysWhatItFound) {
    const QString file = kSamples + "/partslists/tillitis-tp1-bom.csv";
    // A cell at column 12, row 40 that the import must clear.
    window->Table().SetCell(12, 40, "old");
    Choose(file);
    answer = kImport;
    window->ImportPartsList1Click();

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Name, "OpenDialog3");
    // The filter lists each pattern in both lower and upper case.
    EXPECT_EQ(dialogs[0].Filter,
              "Parts lists *.csv *.tsv *.txt *.tab *.xlsx (*.csv *.tsv *.txt *.tab *.xlsx *.CSV "
              "*.TSV *.TXT *.TAB *.XLSX);;All files (*)");
    // No folder is stored yet, so the file dialog opens in the current directory.
    EXPECT_EQ(dialogs[0].InitialDir, QDir::currentPath());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Title, "Import Parts List: tillitis-tp1-bom.csv");
    EXPECT_TRUE(messages.empty());

    // Field by field as the file holds them, the header row first.
    EXPECT_TRUE(window->Table().FirstRowIsHeader());
    EXPECT_TRUE(window->Menu.FirstRowIsHeader1->isChecked());
    EXPECT_EQ(Cell(0, 1), "Ref");
    EXPECT_EQ(Cell(8, 1), "Supplier Part Number");
    EXPECT_EQ(Cell(0, 2), "F1");
    EXPECT_EQ(Cell(4, 2),
              "Resettable fuse, polymeric positive temperature coefficient, small symbol");
    EXPECT_EQ(Cell(0, 3), "FID1,FID2,FID3");
    EXPECT_EQ(Cell(12, 40), "");
    // The last filled column is 9.
    EXPECT_EQ(window->LastCol(), 9);
    // The status line is the summary of what the dialog's preview found, so the dialog and the
    // result agree.
    EXPECT_EQ(Status().toStdString(), FormatImportSummary(shown[0].Preview.Summary));
    EXPECT_TRUE(Status().startsWith("Imported ")) << Status().toStdString();
    EXPECT_TRUE(Status().contains("comma, UTF-8, header row, 5 preamble lines left out"))
        << Status().toStdString();

    // The imported file's folder is stored as FileDir for the next dialog, and the untouched
    // separator choice is stored as auto.
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(kSamples + "/partslists").toStdString());
    EXPECT_EQ(Stored("Parts List Import", "Separator"), "auto");
}

// A text that holds two tables offers the second; a named header line takes
// the lines before it out. Both go through the one plan into the grid.
TEST_F(PartsList, TheDialogOffersTheSecondTableAndTheHeaderLine) {
    Choose(kSamples + "/fixtures/kicad-grouped-two-tables.csv");
    answer = [](ImportDialog& dialog) {
        EXPECT_TRUE(dialog.TableBox->isEnabled());
        EXPECT_EQ(dialog.TableBox->itemText(1), "Second: Collated Components: (6 rows)");
        EXPECT_EQ(dialog.TrailerBox->currentText(), "Leave out (none found)");
        EXPECT_TRUE(dialog.RowsLabel->text().contains("a second table"))
            << dialog.RowsLabel->text().toStdString();
        // Choosing the second table makes the preview show its 6 rows.
        dialog.TableBox->setCurrentIndex(1);
        EXPECT_EQ(dialog.PreviewTable->rowCount(), 6);
        EXPECT_EQ(PreviewCell(*dialog.PreviewTable, 1, 2), "C1, C2, C3, C4, C5, C6");
        return true;
    };
    window->ImportPartsList1Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Cell(0, 1), "Item");
    EXPECT_EQ(Cell(2, 2), "C1, C2, C3, C4, C5, C6");
    EXPECT_TRUE(window->Table().FirstRowIsHeader());
    EXPECT_TRUE(Status().contains("the first of 14 rows left out")) << Status().toStdString();

    Choose(kSamples + "/fixtures/cost-sheet.csv");
    answer = [](ImportDialog& dialog) {
        EXPECT_FALSE(dialog.TableBox->isEnabled());
        dialog.HeaderLineBox->setValue(4);
        EXPECT_EQ(PreviewCell(*dialog.PreviewTable, 0, 0), "Project:");
        return true;
    };
    window->ImportPartsList1Click();
    EXPECT_EQ(Cell(0, 1), "Project:");
    // The header line is stored with the other choices.
    EXPECT_EQ(Stored("Parts List Import", "HeaderLine"), "4");
}

// A workbook shows its sheets; the one chosen is imported.
TEST_F(PartsList, AWorkbookOffersItsSheets) {
    Choose(kSamples + "/fixtures/workbooks/bom.xlsx");
    answer = [](ImportDialog& dialog) {
        EXPECT_TRUE(dialog.SheetBox->isEnabled());
        EXPECT_EQ(dialog.SheetBox->count(), 2);
        // The workbook opens on its first sheet, Notes.
        EXPECT_EQ(dialog.SheetBox->currentText(), "Notes");
        dialog.SheetBox->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so the
        // test emits it to act as the user.
        emit dialog.SheetBox->activated(1);
        EXPECT_EQ(dialog.SheetBox->currentText(), "BOM");
        EXPECT_EQ(PreviewCell(*dialog.PreviewTable, 1, 0), "C1, C2, C3");
        return true;
    };
    window->ImportPartsList1Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Cell(0, 2), "C1, C2, C3");
    EXPECT_TRUE(Status().contains("sheet 'BOM' of an Excel workbook")) << Status().toStdString();
}

// The choices and the folder go into the settings file in one write: the
// backup copy still holds the file as it was before the command.
TEST_F(PartsList, ImportThroughTheDialogWritesTheSettingsFileOnce) {
    // A known settings file to compare the backup against.
    const std::string before = "[]\r\nFileDir=/nowhere\r\n\r\n";
    QDir().mkpath(QFileInfo(IniFile()).path());
    WriteFile(IniFile(), before);
    WriteFile(Path("parts/list.csv"), kSemicolonList);
    Choose(Path("parts/list.csv"));
    answer = kImport;
    window->ImportPartsList1Click();
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(Path("parts")).toStdString());
    EXPECT_EQ(Stored("Parts List Import", "Header"), "auto");
    // If the command wrote the settings twice, the backup would hold the first write instead of
    // this text.
    EXPECT_EQ(ReadFile(QFileInfo(IniFile()).path() + "/Tallovar.~ini"), before);
}

TEST_F(PartsList, TheDialogRemembersTheChoicesItImportedWith) {
    WriteFile(Path("parts/list.csv"), kSemicolonList);
    Choose(Path("parts/list.csv"));
    answer = [](ImportDialog& dialog) {
        Pick(*dialog.HeaderBox, HeaderChoice::No);
        Pick(*dialog.PreambleBox, PreambleChoice::Keep);
        return true;
    };
    window->ImportPartsList1Click();
    EXPECT_FALSE(window->Table().FirstRowIsHeader());
    EXPECT_EQ(Cell(0, 1), "Bill of materials");
    EXPECT_EQ(Stored("Parts List Import", "Header"), "no");
    EXPECT_EQ(Stored("Parts List Import", "Preamble"), "keep");

    // The next dialog, in a later run too, starts from them; a cancel keeps
    // the table and forgets nothing.
    window.reset();
    // A new window reads the stored choices, as a later run would.
    window = CreateWindow();
    window->Table().SetCell(0, 1, "kept");
    // With no answer the dialog is cancelled, and the table keeps its cell.
    answer = nullptr;
    Choose(Path("parts/list.csv"));
    window->ImportPartsList1Click();
    ASSERT_EQ(shown.size(), 2u);
    // The cancelled dialog came up with the stored choices.
    EXPECT_EQ(shown[1].Choices.header, HeaderChoice::No);
    EXPECT_EQ(shown[1].Choices.preamble, PreambleChoice::Keep);
    // The file dialog now opens in the folder stored by the first import.
    EXPECT_EQ(dialogs.back().InitialDir, Path("parts"));
    EXPECT_EQ(Cell(0, 1), "kept");
    EXPECT_EQ(Stored("Parts List Import", "Header"), "no");
    EXPECT_TRUE(messages.empty());
}

TEST_F(PartsList, ARefusedImportChangesNothingAndSaysWhy) {
    // The file holds only two empty lines, so there are no rows. The import is refused with a
    // Message, and neither the table nor the status line changes.
    WriteFile(Path("parts/blank.csv"), "\r\n\r\n");
    window->Table().SetCell(0, 1, "kept");
    Choose(Path("parts/blank.csv"));
    answer = kImport;
    window->ImportPartsList1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              std::make_pair(MessageKind::Message, QStringLiteral("No rows to import")));
    EXPECT_EQ(Cell(0, 1), "kept");
    EXPECT_EQ(Status(), "");
}

TEST_F(PartsList, AlignedColumnsChosenInTheDialogAreImportedAndRemembered) {
    const QString file = kSamples + "/fixtures/eagle-partlist.txt";
    Choose(file);
    answer = [](ImportDialog& dialog) {
        Pick(*dialog.SeparatorBox, SeparatorChoice::Aligned);
        return true;
    };
    window->ImportPartsList1Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Cell(4, 2), "C1, C2, C3, C4, C5, C6");
    EXPECT_EQ(Cell(2, 8), "PINHD-1X4");
    // The aligned reading gives 9 columns, 0 to 8.
    EXPECT_EQ(window->LastCol(), 8);
    EXPECT_TRUE(Status().contains("aligned columns, UTF-8, header row, 3 preamble lines left out"))
        << Status().toStdString();
    EXPECT_EQ(Stored("Parts List Import", "Separator"), "aligned");
}

TEST_F(PartsList, ProseIsRefusedByItsNameAndChangesNothing) {
    // Lines of words with scattered commas and no aligned columns.
    WriteFile(Path("parts/letter.txt"),
              "Dear reader, this is not a parts list at all but a letter.\n"
              "It goes on for a few lines of words\n"
              "that do not line up, and the commas, which come here and there, give no\n"
              "shape; nor do the blanks between the words of it.\n");
    window->Table().SetCell(0, 1, "kept");
    Choose(Path("parts/letter.txt"));
    answer = kImport;
    window->ImportPartsList1Click();
    ASSERT_EQ(messages.size(), 1u);
    // The message starts with the path in the local 8-bit encoding, as QFile::encodeName gives it.
    EXPECT_EQ(messages[0].second.toStdString(),
              QFile::encodeName(Path("parts/letter.txt")).toStdString() +
                  " has no columns: no delimiter or aligned header explains its lines");
    EXPECT_EQ(Cell(0, 1), "kept");
}

TEST_F(PartsList, AFileThatCannotBeReadShowsItsErrorWithoutADialog) {
    // The file does not exist, so the error is shown before any import dialog and shown stays
    // empty.
    Choose(Path("gone.csv"));
    window->ImportPartsList1Click();
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              std::make_pair(MessageKind::Error, "Cannot open file " + Path("gone.csv") + "."));
}

TEST_F(PartsList, TheNewMenuItemsHaveTheirCaptionsAndShortcuts) {
    // Each item's text, with its & mnemonic and ellipsis, and its shortcut; an item with no
    // shortcut gives an empty string.
    const struct {
        QAction* item;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {window->Menu.ImportPartsList1, "Parts &List\u2026", ""},
        {window->Menu.ExportCsv1, "&CSV\u2026", ""},
        {window->Menu.PasteSpecial1, "Paste &Special\u2026", "Ctrl+Shift+V"},
        {window->Menu.FirstRowIsHeader1, "First Row Is &Header", ""},
    };
    for (const auto& c : items) {
        // The captions are UTF-8 literals, so they are decoded before comparing.
        EXPECT_EQ(c.item->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.item->shortcut().toString(), c.shortcut) << c.caption;
    }
    EXPECT_TRUE(window->Menu.FirstRowIsHeader1->isCheckable());
    EXPECT_FALSE(window->Menu.FirstRowIsHeader1->isChecked());
}

// ---- Paste Special -----------------------------------------------------------

TEST_F(PartsList, PasteSpecialReadsQuotedCellsAsASpreadsheetWritesThem) {
    // A comma list written the way a spreadsheet writes it: quotes around a separator, doubled
    // quotes inside quotes, and a cell holding CRLF.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("Ref,Value,Note\r\n\"C1,C2\",100n,\"say \"\"hi\"\"\"\r\n"
                       "R1,10k,\"two\r\nlines\"\r\n"));
    answer = kImport;
    Activate(*window);
    // Ctrl+Shift+V reaches Paste Special with the grid focused. It shows the import dialog titled
    // Paste Special and no file dialog.
    QTest::keyClick(window->StringGrid1, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Title, "Paste Special");
    EXPECT_EQ(Cell(0, 2), "C1,C2");
    EXPECT_EQ(Cell(2, 2), "say \"hi\"");
    // The line break inside the cell is joined with a space, and the status line counts the joined
    // cell.
    EXPECT_EQ(Cell(2, 3), "two lines");
    EXPECT_TRUE(window->Table().FirstRowIsHeader());
    EXPECT_TRUE(Status().contains("1 cell with a tab or line break joined"))
        << Status().toStdString();
    // Paste Special stores its choices in the same section as the file import.
    EXPECT_EQ(Stored("Parts List Import", "Separator"), "auto");
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(PartsList, PasteSpecialIsGreyedWithoutTextOnTheClipboard) {
    // Edit1Click sets the item's enabled state from the clipboard: greyed with no text, enabled
    // once text is there.
    window->Edit1Click();
    EXPECT_FALSE(window->Menu.PasteSpecial1->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("a,b"));
    window->Edit1Click();
    EXPECT_TRUE(window->Menu.PasteSpecial1->isEnabled());
}

// ---- A dropped .csv file -----------------------------------------------------

void Drop(TForm1& window, const QUrl& url) {
    // The mime data outlives both events, which only point to it.
    QMimeData data;
    data.setUrls({url});
    QDragEnterEvent enter(QPoint(10, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // The window must accept the drag of a file URL; otherwise the ASSERT leaves Drop before the
    // drop is sent.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // Lets anything the drop handler posted run before the caller checks.
    QCoreApplication::processEvents();
}

TEST_F(PartsList, ADroppedCsvFileOpensTheDialog) {
    // The upper-case .CSV extension is accepted too.
    WriteFile(Path("parts/list.CSV"), kSemicolonList);
    window->Table().SetCell(0, 1, "kept");
    Drop(*window, QUrl::fromLocalFile(Path("parts/list.CSV")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Title, "Import Parts List: list.CSV");
    // The same 3 rows as the import through the file dialog gives.
    EXPECT_EQ(shown[0].Preview.Rows.size(), 3u);
    EXPECT_EQ(Cell(0, 1), "kept");  // cancelled

    answer = kImport;
    Drop(*window, QUrl::fromLocalFile(Path("parts/list.CSV")));
    // This time the dialog is accepted, and the dropped file replaces the table.
    EXPECT_EQ(Cell(2, 2), "100n; 16V");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(IniValue("FileDir"), std::nullopt);  // no file dialog, no folder
}

// ---- The header flag ---------------------------------------------------------

TEST_F(PartsList, TheHeaderFlagMakesRowOneBoldAndNamesTheColumns) {
    CellTable& table = window->Table();
    table.SetCell(0, 1, "Ref");
    table.SetCell(3, 1, "Value");
    table.SetCell(3, 2, "10k");
    CellTableModel& model = *window->StringGrid1->Model();
    // No font role means the default font.
    EXPECT_FALSE(model.index(0, 3).data(Qt::FontRole).isValid());
    // Without the flag, the header label shows only the column number.
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "3");

    // Counts headerDataChanged signals: one per toggle and one per edit of row 0.
    QSignalSpy labels(&model, &QAbstractItemModel::headerDataChanged);
    window->Menu.FirstRowIsHeader1->trigger();
    EXPECT_TRUE(table.FirstRowIsHeader());
    EXPECT_EQ(labels.count(), 1);
    EXPECT_TRUE(qvariant_cast<QFont>(model.index(0, 3).data(Qt::FontRole)).bold());
    // Only row 0 is bold.
    EXPECT_FALSE(model.index(1, 3).data(Qt::FontRole).isValid());
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "3 Value");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "0 Ref");
    // Column 1 has no text in row 0, so its label is the number alone.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "1");

    // An edited name shows at once.
    labels.clear();
    // Editing row 0 through the model emits headerDataChanged at once.
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("Qty"), Qt::EditRole));
    EXPECT_EQ(labels.count(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "1 Qty");

    // Triggering the checkable item again clears the flag, and the labels go back to numbers.
    window->Menu.FirstRowIsHeader1->trigger();
    EXPECT_FALSE(table.FirstRowIsHeader());
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "3");
}

TEST_F(PartsList, TheHeaderFlagIsKeptInASectionOfItsOwn) {
    Activate(*window);
    // Sets the flag, so that the close writes the Table section.
    window->Menu.FirstRowIsHeader1->trigger();
    ASSERT_TRUE(window->close());
    const std::string ini = Ini();
    EXPECT_NE(ini.find("\r\n[Table]\r\nFirstRowIsHeader=1\r\n"), std::string::npos) << ini;
    // The keys of the earlier versions, exactly as they were written.
    // (The offscreen screen is 800 px wide: the window is fitted onto it.)
    EXPECT_NE(ini.find("[]\r\nWidth=800\r\nHeight=513\r\nTop=134\r\nLeft=0\r\nSortIndex=4\r\n"
                       "DoSkip=0\r\nSkipIndex=1\r\nCriteria=\r\nCompRefIndex=0\r\nMaximized=0\r\n"
                       "\r\n[Table]"),
              std::string::npos)
        << ini;

    // A new window reads the flag back and checks the menu item.
    window = CreateWindow();
    EXPECT_TRUE(window->Table().FirstRowIsHeader());
    EXPECT_TRUE(window->Menu.FirstRowIsHeader1->isChecked());
}

// ---- File > Export > CSV -----------------------------------------------------

TEST_F(PartsList, ExportWritesTheTableAsCsvWithTheChosenSeparator) {
    WriteFile(Path("parts/list.csv"), kSemicolonList);
    // The semicolon list is imported first, so the table holds three rows to export.
    Choose(Path("parts/list.csv"));
    answer = kImport;
    window->ImportPartsList1Click();

    Choose(Path("parts/out.csv"));
    window->ExportCsv1Click();
    // The export uses its own save dialog, which adds csv when the name has no suffix.
    ASSERT_EQ(dialogs.back().Name, "SaveDialog2");
    EXPECT_EQ(dialogs.back().DialogMode, FileDialog::Mode::Save);
    EXPECT_EQ(dialogs.back().DefaultSuffix, "csv");
    // With commas as the separator, '100n; 16V' needs no quotes, the empty last field is kept and
    // CRLF ends each row.
    EXPECT_EQ(ReadFile(Path("parts/out.csv")),
              "Ref,Qty,Value,Footprint,Description\r\n"
              "C1,1,100n; 16V,C_0603,Decoupling\r\n"
              "R1,2,10k,R_0603,\r\n");

    // The semicolon filter, as the user would choose it in the dialog.
    const FileDialogHook recording = SetFileDialogHook([&](FileDialog& dialog) {
        dialog.SelectedFilter = SemicolonCsvFilter();
        return std::optional<QString>(Path("parts/out2.csv"));
    });
    window->ExportCsv1Click();
    SetFileDialogHook(recording);
    // With semicolons as the separator, the cell holding one is quoted.
    EXPECT_EQ(ReadFile(Path("parts/out2.csv")),
              "Ref;Qty;Value;Footprint;Description\r\n"
              "C1;1;\"100n; 16V\";C_0603;Decoupling\r\n"
              "R1;2;10k;R_0603;\r\n");
    // FileDir follows the export's folder.
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(Path("parts")).toStdString());
    EXPECT_TRUE(messages.empty());
}

TEST_F(PartsList, AnExportThatCannotBeWrittenShowsTheErrorBox) {
    window->Table().SetCell(0, 1, "a");
    // The folder does not exist, so the file cannot be created.
    Choose(Path("missing/out.csv"));
    window->ExportCsv1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, MessageKind::Error);
    EXPECT_EQ(messages[0].second, "Cannot create file " + Path("missing/out.csv") + ".");
    // No file is left behind.
    EXPECT_FALSE(QFileInfo::exists(Path("missing/out.csv")));
}

}  // namespace
}  // namespace tallovar::testing
