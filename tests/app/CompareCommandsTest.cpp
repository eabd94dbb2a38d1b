// Tools > Compare With… and Tools > Merge Boards…: the questions answered
// through the compare hooks, the result, the merged table and its undo.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>

#include "WindowFixture.h"
#include "app/dialogs/CompareDialogs.h"
#include "app/window/ToolBar.h"
#include "tests/support/TableState.h"

namespace tallovar::testing {
namespace {

// Each test gets a fresh window with Skip1 unchecked and two CSV revisions of the same parts list
// on disk. The compare hooks are swapped for lambdas that answer from this fixture's fields and
// record every report shown. A test sets compareAnswer or boardsAnswer before triggering a
// command, because the hooks read those fields only when the command asks.
class CompareCommands : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window = CreateWindow();
        window->ToolBar1->Skip1->setChecked(false);
        QDir().mkpath(Path("parts"));
        // Column 4 is the key the kept collate choices start with.
        WriteFile(Path("parts/rev-a.csv"),
                  "Ref,Value,Footprint,MPN,Part\r\nC1 C2,100n,0603,,CAP\r\nR1,10k,0603,,RES\r\n");
        WriteFile(Path("parts/rev-b.csv"),
                  "Ref,Value,Footprint,MPN,Part\r\nC1,100n,0603,,CAP\r\nR1 R2,22k,0603,,RES\r\n");
        // The hooks capture this, so TearDown must put the previous hooks back before the fixture
        // is destroyed. Otherwise a later test could call into a dead fixture.
        previous_ = SetCompareHooks(CompareHooks{
            .compareFile = [this](const QString&) { return compareAnswer; },
            .showCompare = [this](const CompareReport& report) { reports.push_back(report); },
            .boards = [this](const QString&) { return boardsAnswer; }});
    }
    void TearDown() override {
        SetCompareHooks(std::move(previous_));
        WindowFixture::TearDown();
    }

    // Revision A as the window's table, its first row the header.
    void OpenRevisionA() {
        WriteFile(Path("parts/rev-a.tab"),
                  "Ref\tValue\tFootprint\tMPN\tPart\r\nC1 C2\t100n\t0603\t\tCAP\r\n"
                  "R1\t10k\t0603\t\tRES\r\n");
        // Choose queues the path the next file dialog returns, and Open1Click then loads it. The
        // header flag is switched on only after the open, so it applies to the loaded table.
        Choose(Path("parts/rev-a.tab"));
        window->Open1Click();
        window->Menu.FirstRowIsHeader1->trigger();
        ASSERT_TRUE(window->Table().FirstRowIsHeader());
    }

    static std::string ToStd(const QString& path) { return path.toStdString(); }

    std::unique_ptr<TForm1> window;
    // Empty until a test sets it. The first trigger in the compare test runs with this empty value
    // and counts as a cancelled choice.
    QString compareAnswer;
    // Starts as std::nullopt; the merge test fills it with each board's file, count and label.
    std::optional<std::vector<BoardFile>> boardsAnswer;
    std::vector<CompareReport> reports;

  private:
    CompareHooks previous_;
};

// Revision A has C1 C2 at 100n and R1 at 10k; revision B has C1 at 100n and R1 R2 at 22k. That
// gives one addition (R2), one removal (C2), one change (R1's value) and one unchanged reference
// (C1). The before/after snapshot shows the compare only reports and never edits the table.
TEST_F(CompareCommands, CompareShowsTheChangesWithoutChangingTheTable) {
    window->findChild<QAction*>(QStringLiteral("CompareWith1"))->trigger();  // cancelled
    EXPECT_TRUE(reports.empty());
    OpenRevisionA();
    const std::string before = TableState(window->Table());
    compareAnswer = Path("parts/rev-b.csv");
    window->findChild<QAction*>(QStringLiteral("CompareWith1"))->trigger();
    // Gtest streams this text only when the expectation fails, so front() is reached only when
    // messages is non-empty.
    EXPECT_TRUE(messages.empty()) << messages.front().second.toStdString();
    ASSERT_EQ(reports.size(), 1u);
    const CompareReport& report = reports[0];
    EXPECT_EQ(report.Count(ChangeKind::Added), 1);    // R2
    EXPECT_EQ(report.Count(ChangeKind::Removed), 1);  // C2
    EXPECT_EQ(report.Count(ChangeKind::Changed), 1);  // R1's value
    EXPECT_EQ(report.unchanged, 1);
    EXPECT_EQ(TableState(window->Table()), before);
}

// Merging MAIN x10 with AUX x2 multiplies each board's per-board count by its board count. CAP is
// 2 per MAIN board ×10 plus 1 per AUX board ×2 = 22, and RES is 1×10 + 2×2 = 14. The per-board
// columns hold the unmultiplied counts, and references are prefixed with their board label.
TEST_F(CompareCommands, MergeBoardsReplacesTheTableAndUndoBringsItBack) {
    OpenRevisionA();
    const std::string before = TableState(window->Table());
    boardsAnswer = std::vector<BoardFile>{{ToStd(Path("parts/rev-a.csv")), 10, "MAIN"},
                                          {ToStd(Path("parts/rev-b.csv")), 2, "AUX"}};
    window->findChild<QAction*>(QStringLiteral("MergeBoards1"))->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().second.toStdString();
    EXPECT_EQ(DataLines(window->Table())[0],
              "Part|Qty|MAIN x10|AUX x2|References|Value|Footprint|MPN");
    EXPECT_EQ(DataLines(window->Table())[1], "CAP|22|2|1|MAIN:C1 MAIN:C2 AUX:C1|100n|0603");
    EXPECT_EQ(DataLines(window->Table())[2], "RES|14|1|2|MAIN:R1 AUX:R1 AUX:R2|10k|0603");
    // The merge replaces the whole table as one undoable step, so a single Undo gives back the
    // exact snapshot taken before it.
    window->findChild<QAction*>(QStringLiteral("Undo1"))->trigger();
    EXPECT_EQ(TableState(window->Table()), before);
}

}  // namespace
}  // namespace tallovar::testing
