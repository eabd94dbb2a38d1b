// File > Open, File > Save and the module-position import: their dialogs, the
// folder each starts in and stores, dropped files, and files that are not
// what they should be.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "WindowFixture.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"

namespace tallovar::testing {
namespace {

// Folder of sample files, set at build time through TALLOVAR_TEST_DATA.
const QString kSamples = QStringLiteral(TALLOVAR_TEST_DATA);

// Each test gets a fresh window with SortIndex1 at 1 and Skip1 unchecked, plus two folders.
// parts/list.tab has one line of two fields and one of three. boards/top.pos has comment lines, a
// position for R1 and one for U9. The table has no U9, so that position goes unmatched.
class FileCommands : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window = CreateWindow();
        window->ToolBar1->SortIndex1->SetValue(1);
        window->ToolBar1->Skip1->setChecked(false);
        QDir().mkpath(Path("parts"));
        QDir().mkpath(Path("boards"));
        WriteFile(Path("parts/list.tab"), "R1\t10k\r\nR2\t22k\t0603\r\n");
        WriteFile(Path("boards/top.pos"),
                  "### Module positions\r\n# Ref Val Package PosX PosY Rot Side\r\n"
                  "R1    10k   R_0603   1.5   2.5   90   top\r\n"
                  "U9    MCU   QFN      3.0   4.0   0    top\r\n"
                  "## End\r\n");
    }

    // The most recent file dialog the fixture recorded. Callers check that one exists first.
    [[nodiscard]] const FileDialog& LastDialog() const { return dialogs.back(); }

    std::unique_ptr<TForm1> window;
};

// ---- File > Open -------------------------------------------------------------

TEST_F(FileCommands, OpenStartsInTheWorkingFolderAndStoresTheChosenFilesFolder) {
    // Two lines give RowCount 3 (row 0 plus one row per line) and LastCol 3 from the longer line.
    // The stored FileDir is the chosen file's folder in local 8-bit encoding.
    Choose(Path("parts/list.tab"));
    window->Open1Click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(LastDialog().Name, "OpenDialog2");
    EXPECT_EQ(LastDialog().Filter,
              "Tab delimited file *.tab *.tsv *.txt (*.tab *.TAB *.tsv *.TSV *.txt *.TXT);;"
              "All files (*)");
    EXPECT_EQ(LastDialog().DialogMode, FileDialog::Mode::Open);
    EXPECT_EQ(LastDialog().InitialDir, QDir::currentPath());
    EXPECT_EQ(LastDialog().FileName, "");
    EXPECT_EQ(window->Table().RowCount(), 3);
    EXPECT_EQ(window->Table().Cell(2, 2), "0603");
    EXPECT_EQ(window->LastCol(), 3);
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(Path("parts")).toStdString());

    // A cancel stores the folder of the file chosen last, and the dialog
    // keeps that file's name.
    Cancel();
    // A cancelled open still stores the last chosen file's folder again; the dialog reopens there
    // with that file named.
    window->Open1Click();
    EXPECT_EQ(LastDialog().InitialDir, Path("parts"));
    EXPECT_EQ(LastDialog().FileName, Path("parts/list.tab"));
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(Path("parts")).toStdString());
    EXPECT_TRUE(messages.empty());
}

// With nothing chosen yet, a cancel stores an empty FileDir. Save and the position import then
// both start from that empty folder instead of their own defaults, showing the three dialogs read
// one stored value.
TEST_F(FileCommands, ACancelBeforeAnyChoiceStoresAnEmptyFolderForEveryDialog) {
    Cancel();
    window->Open1Click();
    EXPECT_EQ(IniValue("FileDir"), "");
    window->Save1Click();
    EXPECT_EQ(LastDialog().InitialDir, "");
    window->ModulesPosition1Click();
    EXPECT_EQ(LastDialog().InitialDir, "");
}

// An empty file is only a Message, not an Error. The table keeps its old "kept" cell, yet the
// folder is still stored.
TEST_F(FileCommands, OpenAnEmptyFileShowsTheMessageAndStillStoresTheFolder) {
    WriteFile(Path("boards/empty.tab"), "");
    window->Table().SetCell(0, 1, "kept");
    Choose(Path("boards/empty.tab"));
    window->Open1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              std::make_pair(MessageKind::Message,
                             Path("boards/empty.tab") + " is an empty or incompatible file"));
    EXPECT_EQ(window->Table().Cell(0, 1), "kept");
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(Path("boards")).toStdString());
}

// Each case gives one Error naming the path. The table is untouched and no settings file is
// written at all.
TEST_F(FileCommands, AFileThatCannotBeOpenedIsAnErrorThatStoresNothing) {
    QDir().mkpath(Path("folder.tab"));
    MakeUnreadableFile(Path("parts/locked.tab"));
    for (const auto& [name, file] :
         {std::pair{"missing file", "parts/typed.tab"}, std::pair{"folder", "folder.tab"},
          std::pair{"unreadable file", "parts/locked.tab"}}) {
        messages.clear();
        window->Table().SetCell(0, 1, "kept");
        Choose(Path(file));
        window->Open1Click();
        ASSERT_EQ(messages.size(), 1u) << name;
        EXPECT_EQ(messages[0],
                  std::make_pair(MessageKind::Error, "Cannot open file " + Path(file) + "."))
            << name;
        EXPECT_EQ(window->Table().Cell(0, 1), "kept") << name;
        EXPECT_FALSE(IniExists()) << name;
    }
}

// The file is read only up to its first NUL. The second line keeps "R2\x01\x02", and "junk" and
// the R3 line are lost, so RowCount is 3. sizeof - 1 drops the literal's terminator but keeps the
// embedded NUL; building from the pointer alone would stop at that NUL.
TEST_F(FileCommands, ABinaryFileIsReadUpToItsFirstNulByte) {
    static constexpr char kBinary[] = "R1\t10k\r\nR2\x01\x02\x00junk\r\nR3\r\n";
    WriteFile(Path("parts/binary.tab"), std::string(kBinary, sizeof(kBinary) - 1));
    Choose(Path("parts/binary.tab"));
    window->Open1Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->Table().RowCount(), 3);
    EXPECT_EQ(window->Table().Cell(0, 2), "R2\x01\x02");

    // A NUL as the first byte leaves nothing to read, which counts as an empty file, and the table
    // keeps its previous three rows.
    WriteFile(Path("parts/nul.tab"), std::string("\0R1\t10k\r\n", 9));
    Choose(Path("parts/nul.tab"));
    window->Open1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].second.endsWith(" is an empty or incompatible file"));
    EXPECT_EQ(window->Table().RowCount(), 3);
}

// In this sample the grid's row 1 holds the "Ref" heading line and the widest line has seven
// fields.
TEST_F(FileCommands, OpenReadsARealPartsList) {
    Choose(kSamples + "/partslists/ulx3s-bottom-pos.tab");
    window->Open1Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_GT(window->Table().RowCount(), 100);
    EXPECT_EQ(window->Table().Cell(0, 1), "Ref");
    EXPECT_EQ(window->LastCol(), 7);
}

// ---- File > Save -------------------------------------------------------------

TEST_F(FileCommands, SaveStartsAsUntitledAndACancelWritesNothing) {
    // No path is queued, so the dialog is cancelled. It starts as "Untitled" with the tab filter
    // and suffix in the working folder, and nothing is stored.
    window->Save1Click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(LastDialog().Name, "SaveDialog1");
    EXPECT_EQ(LastDialog().DialogMode, FileDialog::Mode::Save);
    EXPECT_EQ(LastDialog().Filter, "Tab Text *.tab (*.tab *.TAB)");
    EXPECT_EQ(LastDialog().DefaultSuffix, "tab");
    EXPECT_EQ(LastDialog().FileName, "Untitled");
    EXPECT_EQ(LastDialog().InitialDir, QDir::currentPath());
    EXPECT_FALSE(IniExists());
}

// Grid row 0 is not saved; rows 1 and 2 are, so the empty row 2 becomes a bare line ending. Column
// 1 is blank between R1 and "10k", and the trailing space of "10k " is not written.
TEST_F(FileCommands, SaveWritesTheTableAndStoresTheFolderForTheNextDialog) {
    window->Table().SetRowCount(3);
    window->Table().SetCell(0, 1, "R1");
    window->Table().SetCell(2, 1, "10k ");
    Choose(Path("boards/bom.tab"));
    window->Save1Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFile(Path("boards/bom.tab")), "R1\t\t10k\r\n\r\n");
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(Path("boards")).toStdString());

    // The three dialogs share the folder.
    window->ModulesPosition1Click();
    EXPECT_EQ(LastDialog().InitialDir, Path("boards"));
    window->Save1Click();
    // The next save offers the file just written.
    EXPECT_EQ(LastDialog().FileName, Path("boards/bom.tab"));
}

// The folder does not exist, so creating the file fails with an Error and FileDir is not stored.
TEST_F(FileCommands, ASaveThatFailsIsAnErrorAndStoresNoFolder) {
    Choose(Path("no-such-folder/bom.tab"));
    window->Save1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              std::make_pair(MessageKind::Error,
                             "Cannot create file " + Path("no-such-folder/bom.tab") + "."));
    EXPECT_FALSE(IniExists());
}

// ---- Module-position import ----------------------------------------------------

TEST_F(FileCommands, ImportStartsInTheExecutablesFolderAndStoresTheFileFolder) {
    // A table with columns 0 and 1 in use is opened first. Then the settings file is removed, so
    // the import's start folder cannot come from a stored FileDir.
    WriteFile(Path("parts/list.tab"), "R1\t10k\r\n");
    Choose(Path("parts/list.tab"));
    window->Open1Click();
    QFile::remove(IniFile());

    window->ModulesPosition1Click();  // cancelled
    EXPECT_EQ(LastDialog().Name, "OpenDialog1");
    EXPECT_EQ(LastDialog().Filter, "Modules Position *.pos (*.pos *.POS)");
    EXPECT_EQ(LastDialog().InitialDir,
              QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    EXPECT_FALSE(IniExists());

    // R1 matches a table row, so its position goes to the right of the used columns after one
    // empty column: reference in column 3, PosX 1.5 in column 4 and side in column 6. U9 matches
    // nothing and is listed in one Message.
    Choose(Path("boards/top.pos"));
    window->ModulesPosition1Click();
    // R1 found; U9 reported.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::make_pair(MessageKind::Message,
                                          QString("Some items in the file were not found:  U9")));
    EXPECT_EQ(window->Table().Cell(3, 1), "R1");  // after the used columns and a gap
    EXPECT_EQ(window->Table().Cell(4, 1), "1.5");
    EXPECT_EQ(window->Table().Cell(6, 1), "top");
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(Path("boards")).toStdString());
}

// A missing file and a file with only comment lines are both Errors, and neither stores the
// folder.
TEST_F(FileCommands, AnImportThatFailsIsAnErrorAndStoresNoFolder) {
    WriteFile(Path("boards/comments.pos"), "# only\r\n# comments\r\n");
    const std::pair<const char*, QString> cases[] = {
        {"missing", "Cannot open file " + Path("boards/missing.pos") + "."},
        {"comments", "No positions in " + Path("boards/comments.pos") + "."},
    };
    for (const auto& [name, error] : cases) {
        messages.clear();
        Choose(Path(QStringLiteral("boards/%1.pos").arg(name)));
        window->ModulesPosition1Click();
        ASSERT_EQ(messages.size(), 1u) << name;
        EXPECT_EQ(messages[0], std::make_pair(MessageKind::Error, error)) << name;
        EXPECT_FALSE(IniExists()) << name;
    }
}

// ---- Dropped files -------------------------------------------------------------

void Drop(TForm1& window, const QList<QUrl>& urls, bool expectAccepted) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_EQ(enter.isAccepted(), expectAccepted);
    if (!expectAccepted) return;
    QDropEvent drop(QPointF(10, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QCoreApplication::processEvents();
}

// Dropping opens the file directly: no dialog is recorded and no folder is stored.
TEST_F(FileCommands, ADroppedTableOpensWithoutADialogOrAStoredFolder) {
    Drop(*window, {QUrl::fromLocalFile(Path("parts/list.tab"))}, true);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(window->Table().RowCount(), 3);
    EXPECT_EQ(window->Table().Cell(0, 2), "R2");
    EXPECT_FALSE(IniExists());
}

// Files are handled in drop order. The upper-case .TAB table opens first, then the positions are
// imported into it. U9 is in this table, so nothing is reported, and the non-local https URL
// leaves the drop accepted. The table uses two columns, so positions again start at column 3.
TEST_F(FileCommands, DroppedTableAndPositionsAreOpenedAndImportedInOrder) {
    WriteFile(Path("parts/upper.TAB"), "R1\t10k\r\nU9\tMCU\r\n");
    Drop(*window,
         {QUrl::fromLocalFile(Path("parts/upper.TAB")), QUrl::fromLocalFile(Path("boards/top.pos")),
          QUrl(QStringLiteral("https://example.org/a.tab"))},
         true);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->Table().Cell(3, 2), "U9");  // after the two used columns and a gap
    EXPECT_EQ(window->Table().Cell(6, 2), "top");
    EXPECT_FALSE(IniExists());
}

// .tsv and upper-case .TXT are accepted like .tab, and each drop replaces the table.
TEST_F(FileCommands, DroppedTsvAndTxtFilesOpenAsTabDelimited) {
    for (const char* name : {"list.tsv", "notes.TXT"}) {
        WriteFile(Path(name), "R1\t10k\r\nR2\t22k\r\n");
        Drop(*window, {QUrl::fromLocalFile(Path(name))}, true);
        EXPECT_EQ(window->Table().RowCount(), 3) << name;
        EXPECT_EQ(window->Table().Cell(1, 2), "22k") << name;
    }
    EXPECT_TRUE(messages.empty());
}

// (A .csv file goes to the parts-list import dialog.)
TEST_F(FileCommands, OtherDroppedFilesAreRefused) {
    // A .doc file and a file with no extension make the drag-enter be refused, and the table stays
    // empty.
    for (const char* name : {"notes.doc", "noext"}) {
        WriteFile(Path(name), "R1\t10k\r\n");
        Drop(*window, {QUrl::fromLocalFile(Path(name))}, false);
        EXPECT_EQ(window->Table().Cell(0, 1), "") << name;
    }
}

// A .tab drop is accepted by extension alone; the missing file is reported only when opening it
// fails.
TEST_F(FileCommands, ADroppedFileThatFailsShowsItsError) {
    Drop(*window, {QUrl::fromLocalFile(Path("parts/gone.tab"))}, true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::make_pair(MessageKind::Error,
                                          "Cannot open file " + Path("parts/gone.tab") + "."));
}

}  // namespace
}  // namespace tallovar::testing
