// Edit > Undo and Edit > Redo over every command that changes the table: the
// table's whole state comes back exactly, one step per command, none for a
// command that changed nothing; the history's bounds; the status line.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "WindowFixture.h"
#include "app/dialogs/ImportDialog.h"
#include "app/grid/StringGrid.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"
#include "app/window/UndoHistory.h"
#include "core/io/TabFile.h"
#include "tests/support/Files.h"
#include "tests/support/TableState.h"

namespace tallovar::testing {
namespace {

// Everything undo brings back: TableState and the header flag.
std::string State(TForm1& window) {
    return TableState(window.Table()) +
           (window.Table().FirstRowIsHeader() ? "header row\n" : "no header row\n");
}

class Undo : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        QDir().mkpath(Path("parts"));
        WriteFile(Path("parts/list.tab"), "R1\t10k\r\nR2\t22k\t0603\r\nC1\t100n\r\n");
        WriteFile(Path("parts/empty.tab"), "");
        WriteFile(Path("top.pos"),
                  "### Module positions\r\n# Ref Val Package PosX PosY Rot Side\r\n"
                  "R1    10k   R_0603   1.5   2.5   90   top\r\n"
                  "U9    MCU   QFN      3.0   4.0   0    top\r\n"
                  "## End\r\n");
        window = CreateWindow();
        Activate(*window);
        window->ToolBar1->SortIndex1->SetValue(1);
        window->ToolBar1->Skip1->setChecked(false);
    }

    // A table worth restoring: cells, a grown row, a block selected, the
    // header flag on, LastCol set.
    void Fill() {
        CellTable& table = window->Table();
        const char* rows[][2] = {{"R1", "10k"}, {"C1", "100n"}, {"R2", "10k"}, {"R3", "1k"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                table.SetCell(c, r + 1, rows[r][c]);
        table.SetRowCount(6);
        table.SetRowHeight(3, 40);
        table.SetFirstRowIsHeader(true);
        window->StringGrid1->TableChanged();
        table.SetSelection({0, 2, 1, 3});
        window->StringGrid1->TableChanged();
    }

    void Type(const QString& text) {
        for (const QChar c : text)
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(QApplication::focusWidget(), &event);
            }
    }

    std::unique_ptr<TForm1> window;
};

struct CommandCase {
    const char* name;
    const char* step;  // the step's name in Edit > Undo
    std::function<void(TForm1&)> run;
    std::function<void(TForm1&)> prepare = {};  // after Fill, part of the state before
};

TEST_F(Undo, EveryTableCommandIsOneStepThatComesBackExactly) {
    const CommandCase cases[] = {
        {"File > Open", "Open",
         [this](TForm1& w) {
             Choose(Path("parts/list.tab"));
             w.Open1Click();
         }},
        {"Edit > Paste", "Paste",
         [](TForm1& w) {
             QGuiApplication::clipboard()->setText(QStringLiteral("U1\tMCU\r\nU2\tLDO\r\n"));
             w.Paste1Click();
         }},
        {"File > Clear", "Clear", [](TForm1& w) { w.Clear1Click(); }},
        {"Edit > Collate", "Collate", [](TForm1& w) { w.Sort1Click(); }},
        {"Modules Position import", "Modules Position Import",
         [this](TForm1& w) {
             w.ToolBar1->CompRefSpin1->SetValue(0);
             Choose(Path("top.pos"));
             w.ModulesPosition1Click();
         },
         // Row 1 is the header, which the import leaves alone: U9 is a part.
         [](TForm1& w) {
             w.Table().SetCell(0, 2, "U9");
             w.StringGrid1->TableChanged();
         }},
        {"a cell edit", "Cell Edit",
         [this](TForm1& w) {
             w.StringGrid1->setFocus();
             QTest::keyClick(w.StringGrid1, Qt::Key_Return);
             Type(QStringLiteral("22k"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         [](TForm1& w) {
             w.Table().SetSelection({1, 2, 1, 2});
             w.StringGrid1->TableChanged();
         }},
        {"File > Recover Previous Table", "Recover Previous Table",
         [this](TForm1& w) {
             WriteFile(RecoveryFile(), "X1\tkept\r\n");
             w.Recover1Click();
         }},
        {"Edit > Paste Special", "Import",
         [](TForm1& w) {
             QGuiApplication::clipboard()->setText(
                 QStringLiteral("\"U1\",\"MCU, QFN\"\r\n\"U2\",\"LDO\"\r\n"));
             const ImportDialogHook kept = SetImportDialogHook([](ImportDialog&) { return true; });
             w.PasteSpecial1Click();
             SetImportDialogHook(kept);
         }},
        {"Edit > Collate with Options Again", "Collate with Options",
         [](TForm1& w) { w.CollateAgain1Click(); }},
        {"Edit > First Row Is Header", "First Row Is Header",
         [](TForm1& w) { w.Menu.FirstRowIsHeader1->trigger(); },
         // The menu shows the flag Fill set.
         [](TForm1& w) { w.Menu.FirstRowIsHeader1->setChecked(true); }},
    };
    for (const CommandCase& c : cases) {
        window = CreateWindow();
        Activate(*window);
        window->ToolBar1->SortIndex1->SetValue(1);
        window->ToolBar1->Skip1->setChecked(false);
        messages.clear();
        QDir().mkpath(QFileInfo(RecoveryFile()).path());
        Fill();
        if (c.prepare) c.prepare(*window);
        const std::string before = State(*window);
        EXPECT_FALSE(Item(*window, "Undo1")->isEnabled()) << c.name;

        c.run(*window);
        const std::string after = State(*window);
        ASSERT_NE(after, before) << c.name;
        EXPECT_EQ(window->History().UndoSteps(), 1u) << c.name;
        EXPECT_EQ(Item(*window, "Undo1")->text(), QString("&Undo ") + c.step) << c.name;

        QTest::keyClick(window->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(State(*window), before) << c.name;
        EXPECT_FALSE(Item(*window, "Undo1")->isEnabled()) << c.name;
        EXPECT_TRUE(Item(*window, "Redo1")->isEnabled()) << c.name;

        QTest::keyClick(window->StringGrid1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(State(*window), after) << c.name;
        Item(*window, "Undo1")->trigger();
        EXPECT_EQ(State(*window), before) << c.name;
        QTest::keyClick(window->StringGrid1, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(State(*window), after) << c.name;
    }
}

TEST_F(Undo, ACommandThatChangesNothingAddsNoStep) {
    const CommandCase cases[] = {
        {"a collate of one line", "",
         [](TForm1& w) {
             w.Table().SetCell(0, 1, "R1");
             w.Sort1Click();
         }},
        {"opening an empty file", "",
         [this](TForm1& w) {
             Choose(Path("parts/empty.tab"));
             w.Open1Click();
         }},
        {"opening a missing file", "",
         [this](TForm1& w) {
             Choose(Path("parts/gone.tab"));
             w.Open1Click();
         }},
        {"a cancelled open", "",
         [this](TForm1& w) {
             Cancel();
             w.Open1Click();
         }},
        {"a clear of a clear table", "", [](TForm1& w) { w.Clear1Click(); }},
        {"recovering without a recovery file", "", [](TForm1& w) { w.Recover1Click(); }},
    };
    for (const CommandCase& c : cases) {
        window = CreateWindow();
        Activate(*window);
        QFile::remove(RecoveryFile());
        c.run(*window);
        EXPECT_EQ(window->History().UndoSteps(), 0u) << c.name;
        EXPECT_FALSE(Item(*window, "Undo1")->isEnabled()) << c.name;
    }
    // The refusals kept their messages.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0].second, "Can't sort less than two lines");
    EXPECT_EQ(messages.back().second.toStdString(), "There is no previous table to recover.");
}

TEST_F(Undo, ASecondCollateIsASecondStepAndANewCommandForgetsTheRedo) {
    Fill();
    const std::string original = State(*window);
    window->ToolBar1->SortButton1->click();
    const std::string once = State(*window);
    window->ToolBar1->SortButton1->click();  // the double click of the toolbar
    EXPECT_EQ(window->History().UndoSteps(), 2u);
    window->Undo1Click();
    EXPECT_EQ(State(*window), once);
    window->Undo1Click();
    EXPECT_EQ(State(*window), original);

    window->Redo1Click();
    window->Clear1Click();
    EXPECT_FALSE(window->History().CanRedo());
    window->Undo1Click();
    EXPECT_EQ(State(*window), once);
}

TEST_F(Undo, ACellEditIsOneStepWhateverTheKeysAndUndoClosesTheEditor) {
    Fill();
    window->Table().SetSelection({1, 2, 1, 2});
    window->StringGrid1->TableChanged();
    const std::string before = State(*window);
    window->StringGrid1->setFocus();
    QTest::keyClick(window->StringGrid1, Qt::Key_Return);
    Type(QStringLiteral("4"));
    Type(QStringLiteral("7"));
    Type(QStringLiteral("k"));
    EXPECT_EQ(window->Table().Cell(1, 2), "47k");
    // Ctrl+Z in the open editor undoes the whole edit, not a character.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(window->StringGrid1->IsEditorOpen());
    EXPECT_EQ(window->Table().Cell(1, 2), "100n");
    EXPECT_EQ(window->History().UndoSteps(), 0u);
    EXPECT_EQ(State(*window), before);
}

TEST_F(Undo, CtrlXStillClosesAtOnceAlsoFromTheCriteriaBox) {
    window->ToolBar1->Criteria1->setFocus();
    QTest::keyClick(window->ToolBar1->Criteria1, Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

// ---- The status line ----------------------------------------------------------

TEST_F(Undo, TheStatusLineSaysWhatACommandDid) {
    QGuiApplication::clipboard()->setText(
        QStringLiteral("R1\t10k\r\nR2\t10k\r\nC1\t100n\r\nR3\t10k\tNF\r\n"));
    window->Paste1Click();
    EXPECT_EQ(window->StatusText().toStdString(), "Pasted: 4 rows, 30 columns");

    Choose(Path("top.pos"));
    window->ModulesPosition1Click();
    EXPECT_EQ(window->StatusText().toStdString(),
              "Imported top.pos: 1 rows placed, 1 references not found");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().second.toStdString(), "Some items in the file were not found:  U9");

    window->ToolBar1->Skip1->setChecked(true);
    window->ToolBar1->SkipIndex1->SetValue(2);
    window->ToolBar1->Criteria1->setText(QStringLiteral("NF"));
    window->Sort1Click();
    EXPECT_EQ(window->StatusText().toStdString(),
              "Collated 4 rows into 2 groups, 1 rows skipped: 2 rows, 30 columns");

    window->Undo1Click();
    EXPECT_EQ(window->StatusText().toStdString(), "Undone: Collate. 4 rows, 30 columns");
    EXPECT_EQ(window->statusBar()->objectName(), "StatusBar1");
}

// The counts come from what the command did, not from its message or the
// table afterwards: a row placed twice counts once, each record not found
// counts, a refused collate counts nothing.
TEST_F(Undo, TheStatusLineCountsWhatTheCommandReported) {
    struct Case {
        const char* name;
        const char* list;
        const char* pos;  // imported when set, else the list is collated
        const char* status;
    };
    const Case cases[] = {
        {"PlacedTwiceAndMissingTwice", "R1\t10k\r\nR2\t10k\r\n",
         "# Ref Val Package PosX PosY Rot Side\r\nR1 10k R 1 2 0 top\r\n"
         "U9 MCU Q 3 4 0 top\r\nR1 10k R 1 2 0 top\r\nU9 MCU Q 3 4 0 top\r\n## End\r\n",
         "Imported top.pos: 1 rows placed, 2 references not found"},
        {"TwoGroupsOfThreeRows", "R1\t10k\r\nC1\t100n\r\nR2\t10k\r\n", nullptr,
         "Collated 3 rows into 2 groups, 0 rows skipped: 2 rows, 30 columns"},
        {"ARefusedCollate", "R1\t10k\r\n", nullptr, "Collate changed nothing"},
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.list));
        window->Paste1Click();
        if (c.pos != nullptr) {
            WriteFile(Path("top.pos"), c.pos);
            Choose(Path("top.pos"));
            window->ModulesPosition1Click();
        } else {
            window->Sort1Click();
        }
        EXPECT_EQ(window->StatusText().toStdString(), c.status)
            << c.name << (messages.empty() ? "" : ": " + messages.back().second.toStdString());
    }
}

// ---- The history's bounds, without a window --------------------------------------

TEST(UndoHistory, KeepsTheNewestStepsUpToItsCountAndItsMemory) {
    CellTable table(3, 11);
    UndoHistory history(20);
    for (int i = 0; i < 25; ++i) {
        UndoState before{table.Contents()};
        table.SetCell(0, 1, std::to_string(i));
        history.Push("Step " + std::to_string(i), std::move(before), table);
    }
    EXPECT_EQ(history.UndoSteps(), 20u);
    EXPECT_EQ(history.UndoName(), "Step 24");

    // A cap smaller than a step keeps the newest step only.
    UndoHistory small(20, 1);
    for (const int rows : {20, 30}) {
        UndoState before{table.Contents()};
        table.SetRowCount(rows);
        small.Push("Rows " + std::to_string(rows), std::move(before), table);
    }
    EXPECT_EQ(small.UndoSteps(), 1u);
    EXPECT_EQ(small.UndoName(), "Rows 30");
}

// A table of many rows, each with a text of its own.
CellTable TallTable(int rows) {
    CellTable table(3, rows + 1);
    for (int r = 1; r <= rows; ++r)
        table.SetCell(1, r, std::string(100, 'x'));
    return table;
}

TEST(UndoHistory, AStepOfFewRowsKeepsOnlyThoseRows) {
    CellTable table = TallTable(10000);
    UndoHistory history;
    table.SetLastCol(2);
    UndoState before{table.Contents()};
    table.SetCell(1, 7, std::string(100, 'y'));
    table.SetRowHeight(7, 60);
    table.SetSelection({1, 7, 1, 7});
    table.SetLastCol(3);
    history.Push("Edit", std::move(before), table);
    // The old row's text and a little bookkeeping: no handle a row.
    EXPECT_LT(history.Bytes(table), 1000u);

    const std::string after = TableState(table);
    history.Undo(table);
    EXPECT_EQ(table.CellView(1, 7), std::string(100, 'x'));
    EXPECT_EQ(table.RowHeight(7), CellTable::kDefaultRowHeight);
    EXPECT_EQ(table.Selection(), (GridRect{0, 1, 0, 1}));
    EXPECT_EQ(table.LastCol(), 2);
    history.Redo(table);
    EXPECT_EQ(TableState(table), after);
}

TEST(UndoHistory, AStepThatRemadeTheTableKeepsTheOldOneSharingItsRows) {
    CellTable table = TallTable(10000);
    const std::string before = TableState(table);
    UndoHistory history;
    UndoState state{table.Contents()};
    // Every row is new, but only the step holds the old ones now.
    for (int r = 1; r < table.RowCount(); ++r)
        table.SetCell(1, r, "z");
    history.Push("Remake", std::move(state), table);
    EXPECT_GT(history.Bytes(table), 10000u * 100);

    history.Undo(table);
    EXPECT_EQ(TableState(table), before);
    // Undone, the old rows are the table's again and the redo step holds the
    // new ones: their one-letter texts, not the hundred-letter ones.
    EXPECT_LT(history.Bytes(table), 10001u * 50);
}

// The rows of a loaded file view its text where it was read: a step that
// keeps such rows keeps the whole text, which must count against the cap
// once the table no longer views it.
TEST(UndoHistory, AStepCountsTheLoadedTextOnlyItsRowsStillView) {
    const TempFolder folder;
    std::string list;
    for (int r = 1; r <= 2000; ++r) {
        list += 'R';
        list += std::to_string(r);
        list += "\t10k\t" + std::string(200, 'x') + "\r\n";
    }
    WriteBytes(folder / "a.tab", list);
    WriteBytes(folder / "b.tab", list);
    auto load = [&](CellTable& table, const char* name) {
        ClearGrid(table);
        ASSERT_EQ(LoadTabFile(table, folder / name), std::nullopt);
    };
    CellTable table;
    load(table, "a.tab");
    UndoHistory history;
    {
        // An edit keeps one row, whose text the table still views.
        UndoState before{table.Contents()};
        table.SetCell(1, 5, "22k");
        history.Push("Edit", std::move(before), table);
        EXPECT_LT(history.Bytes(table), 1000u);
    }
    {
        // Another file in its place: the step alone holds the first file's text.
        UndoState before{table.Contents()};
        load(table, "b.tab");
        history.Push("Open", std::move(before), table);
        EXPECT_GE(history.Bytes(table), list.size());
    }
    // A cap under one file's text keeps the newest step only.
    UndoHistory small(20, list.size());
    for (const char* name : {"a.tab", "b.tab", "a.tab"}) {
        UndoState before{table.Contents()};
        load(table, name);
        small.Push(name, std::move(before), table);
    }
    EXPECT_EQ(small.UndoSteps(), 1u);
}

}  // namespace
}  // namespace tallovar::testing
