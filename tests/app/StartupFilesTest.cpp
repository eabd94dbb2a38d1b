// Files from outside the window: named on the command line (taken as dropped
// files are), File > Open Recent, and File > Reload when the open file
// changed on disk.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <ostream>

#include "WindowFixture.h"
#include "app/dialogs/ImportDialog.h"

namespace tallovar::testing {
namespace {

// The fixture's hook records each import dialog's title and returns false; after that, the cases
// expect the table's first row to stay empty.
class StartupFiles : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        previousHook_ = SetImportDialogHook([this](ImportDialog& dialog) {
            dialogTitles.push_back(dialog.windowTitle());
            return false;
        });
        QDir().mkpath(Path("parts"));
        WriteFile(Path("parts/list.tab"), "R1\t10k\r\nR2\t22k\r\n");
        // One module, R1, in an otherwise empty table, so its import reports R1 as not found
        // unless list.tab was loaded first.
        WriteFile(Path("parts/top.pos"),
                  "### Module positions\r\n# Ref Val Package PosX PosY Rot Side\r\n"
                  "R1    10k   R_0603   1.5   2.5   90   top\r\n"
                  "## End\r\n");
        WriteFile(Path("parts/list.csv"), "Ref,Value\r\nR1,10k\r\n");
        // The workbook is copied from the test data into the parts folder, beside the files
        // written above.
        QFile::copy(QStringLiteral(TALLOVAR_TEST_DATA "/fixtures/workbooks/bom.xlsx"),
                    Path("parts/bom.xlsx"));
        window = CreateWindow();
    }
    void TearDown() override {
        window.reset();
        SetImportDialogHook(std::move(previousHook_));
        WindowFixture::TearDown();
    }

    // The files as the command line names them, taken once the window runs.
    void Start(const QStringList& arguments) {
        window->OpenFiles(arguments);
        // processEvents runs whatever the open left queued on the event loop before the checks
        // read the table.
        QCoreApplication::processEvents();
    }
    [[nodiscard]] QString Cell(int col, int row) const {
        return QString::fromStdString(window->Table().Cell(col, row));
    }
    [[nodiscard]] QStringList RecentItems() const {
        QStringList captions;
        for (const QAction* item : window->Menu.OpenRecent1->actions())
            captions.append(item->text());
        return captions;
    }

    std::unique_ptr<TForm1> window;
    std::vector<QString> dialogTitles;

  private:
    ImportDialogHook previousHook_;
};

// ---- The command line ------------------------------------------------------------

struct StartCase {
    const char* name;
    QStringList arguments;                             // below the test's folder
    std::vector<std::tuple<int, int, QString>> cells;  // column, row, text
    QStringList dialogTitles;
    QStringList messages;  // {folder} is the test's folder
};

// gtest calls this to print a parameter, so a failure names the case instead of dumping its
// fields.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class StartupArguments : public StartupFiles, public ::testing::WithParamInterface<StartCase> {};

// Each argument is made absolute under the test's folder. Dialog titles and message texts are each
// joined with | and compared as single strings, so both order and count matter. A message's kind
// is ignored.
TEST_P(StartupArguments, AreTakenAsDroppedFiles) {
    const StartCase& c = GetParam();
    QStringList arguments;
    for (const QString& argument : c.arguments)
        arguments.append(Path(argument));
    Start(arguments);
    for (const auto& [col, row, text] : c.cells)
        EXPECT_EQ(Cell(col, row).toStdString(), text.toStdString()) << col << "," << row;
    EXPECT_EQ(QStringList(dialogTitles.begin(), dialogTitles.end()).join('|').toStdString(),
              c.dialogTitles.join('|').toStdString());
    QStringList shown;
    for (const auto& [kind, text] : messages)
        shown.append(text);
    QStringList wanted;
    for (QString text : c.messages)
        wanted.append(text.replace(QStringLiteral("{folder}"), Path("")));
    EXPECT_EQ(shown.join('|').toStdString(), wanted.join('|').toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    , StartupArguments,
    ::testing::Values(
        StartCase{"TabFileOpens", {"parts/list.tab"}, {{0, 1, "R1"}, {1, 2, "22k"}}, {}, {}},
        StartCase{"PositionFileIsImported",
                  {"parts/top.pos"},
                  {{0, 1, ""}},
                  {},
                  {"Some items in the file were not found:  R1"}},
        StartCase{"CsvFileGoesToTheImportDialog",
                  {"parts/list.csv"},
                  {{0, 1, ""}},
                  {"Import Parts List: list.csv"},
                  {}},
        StartCase{"WorkbookGoesToTheImportDialog",
                  {"parts/bom.xlsx"},
                  {{0, 1, ""}},
                  {"Import Parts List: bom.xlsx"},
                  {}},
        StartCase{"MissingFileIsReported",
                  {"parts/gone.tab"},
                  {},
                  {},
                  {"Cannot open file {folder}/parts/gone.tab."}},
        StartCase{"MissingPositionFileIsReported",
                  {"parts/gone.pos"},
                  {},
                  {},
                  {"Cannot open file {folder}/parts/gone.pos."}},
        StartCase{"MissingCsvFileIsReported",
                  {"parts/gone.csv"},
                  {},
                  {},
                  {"Cannot open file {folder}/parts/gone.csv."}},
        StartCase{"SecondFileIsASecondDrop",
                  {"parts/list.tab", "parts/top.pos"},
                  {{0, 1, "R1"}, {3, 1, "R1"}, {6, 1, "top"}},
                  {},
                  {}},
        StartCase{"OtherKindIsRefusedAndTheRestTaken",
                  {"parts/notes.doc", "parts/list.tab"},
                  {{0, 2, "R2"}},
                  {},
                  {"Tallovar opens .tab, .tsv, .txt, .pos, .csv and .xlsx files, not "
                   "{folder}/parts/notes.doc."}}),
    [](const ::testing::TestParamInfo<StartCase>& param) { return std::string(param.param.name); });

TEST_F(StartupFiles, ARelativePathIsTheWorkingFoldersFile) {
    const QString before = QDir::currentPath();
    // The relative name resolves against the current folder. The folder is restored right after
    // Start, before any assertion can end the test.
    QDir::setCurrent(Path("parts"));
    Start({QStringLiteral("list.tab")});
    QDir::setCurrent(before);
    EXPECT_EQ(Cell(0, 2), "R2");
    EXPECT_EQ(window->StatusText().toStdString(), "Opened list.tab: 2 rows, 30 columns");
}

// ---- File > Open Recent ----------------------------------------------------------

TEST_F(StartupFiles, OpenRecentListsTheFilesOpenedLastAndKeepsThemInTheSettingsFile) {
    EXPECT_FALSE(window->Menu.OpenRecent1->isEnabled());
    // list.tab is opened twice but listed once, first, as the file opened last.
    Start({Path("parts/list.tab"), Path("parts/top.pos"), Path("parts/list.tab")});
    EXPECT_EQ(RecentItems(),
              QStringList({"&1 " + Path("parts/list.tab"), "&2 " + Path("parts/top.pos")}));
    window->close();
    const std::string ini = Ini();
    // npos is the largest size_t, so the chain holds only if all three strings are found in the
    // order section, File1, File2.
    const auto section = ini.find("[Recent Files]");
    const auto first = ini.find("File1=" + Path("parts/list.tab").toStdString());
    const auto second = ini.find("File2=" + Path("parts/top.pos").toStdString());
    EXPECT_TRUE(section < first && first < second && second != std::string::npos) << ini;

    // A new window reads the list back from the ini written when the first window closed.
    auto next = CreateWindow();
    ASSERT_TRUE(next->Menu.OpenRecent1->isEnabled());
    Item(*next, "RecentFile2")->trigger();
    // The new window's table is empty, so none of top.pos's modules is placed. Opening it makes it
    // most recent, which moves list.tab to second place.
    EXPECT_EQ(next->StatusText(), "Imported top.pos: 0 rows placed, 1 references not found");
    Item(*next, "RecentFile2")->trigger();  // list.tab, now second
    EXPECT_EQ(next->Table().Cell(0, 2), "R2");
}

TEST_F(StartupFiles, ARecentFileThatIsGoneLeavesTheListWithAMessage) {
    Start({Path("parts/list.tab"), Path("parts/top.pos")});
    QFile::remove(Path("parts/list.tab"));
    messages.clear();
    // top.pos is first, as the last file started; its import may post one not-found message, which
    // is cleared next.
    Item(*window, "RecentFile1")->trigger();  // top.pos, still there
    ASSERT_TRUE(messages.size() <= 1u);       // its not-found report
    messages.clear();
    Item(*window, "RecentFile2")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].second,
        Path("parts/list.tab") + " is no longer there; it has been taken off the recent files.");
    EXPECT_EQ(RecentItems(), QStringList({"&1 " + Path("parts/top.pos")}));
    // The missing file leaves the table untouched; R1 is still the one loaded from list.tab.
    EXPECT_EQ(window->Table().Cell(0, 1), "R1");  // the table as it was
    window->close();
    EXPECT_EQ(Ini().find("list.tab"), std::string::npos) << Ini();
}

// ---- File > Reload ---------------------------------------------------------------

TEST_F(StartupFiles, AChangeOnDiskIsOfferedAndReloadedOnlyWhenAsked) {
    QAction* reload = window->Menu.Reload1;
    // Reload is enabled only once a file is open, and the offer button stays hidden until that
    // file changes.
    EXPECT_FALSE(reload->isEnabled());
    Start({Path("parts/list.tab")});
    ASSERT_TRUE(reload->isEnabled());
    auto* offer = window->statusBar()->findChild<QToolButton*>(QStringLiteral("ReloadOffer1"));
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->isHidden());

    WriteFile(Path("parts/list.tab"), "R7\t1k\r\n");
    // qWaitFor keeps the event loop running until the file watcher's report shows the offer, or
    // the wait times out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !offer->isHidden(); }));
    EXPECT_EQ(window->StatusText(), "list.tab changed on disk: File > Reload reads it again");
    EXPECT_EQ(window->Table().Cell(0, 1), "R1");  // nothing read yet

    offer->click();
    EXPECT_EQ(window->Table().Cell(0, 1), "R7");
    EXPECT_TRUE(offer->isHidden());
    EXPECT_EQ(window->History().UndoName(), "Open");  // Undo brings the old table back
}

TEST_F(StartupFiles, SavingOverTheOpenFileIsNoChangeToOffer) {
    Start({Path("parts/list.tab")});
    // The cell is edited first, so the save writes content that differs from what was loaded.
    window->Table().SetCell(1, 1, "47k");
    Choose(Path("parts/list.tab"));
    window->Save1Click();
    // The wait leaves time for the watcher to report the window's own write, so a wrongly shown
    // offer would be caught.
    QTest::qWait(200);  // the watcher's report of our own write, if any
    auto* offer = window->statusBar()->findChild<QToolButton*>(QStringLiteral("ReloadOffer1"));
    EXPECT_TRUE(offer->isHidden());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace tallovar::testing
