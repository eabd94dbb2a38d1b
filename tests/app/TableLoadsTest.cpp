// What every load leaves beside the cells: the header flag follows what was
// loaded (off for the tab-delimited loads, as detected for the import), the
// status line shows it, File > Open takes a file of an import's kind to that
// import, and a Paste of text with another separator points at Paste Special.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <functional>

#include "WindowFixture.h"
#include "app/dialogs/ImportDialog.h"
#include "app/window/Clipboard.h"
#include "app/window/ReportDock.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"

namespace tallovar::testing {
namespace {

const QString kSamples = QStringLiteral(TALLOVAR_TEST_DATA);

class TableLoads : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        previousHook_ = SetImportDialogHook([this](ImportDialog& dialog) {
            importTitles.push_back(dialog.windowTitle());
            return true;
        });
        window = CreateWindow();
        WriteFile(Path("plain.tab"), "C1\t100n\r\nC2\t100n\r\nR1\t10k\r\n");
    }
    void TearDown() override {
        window.reset();
        SetImportDialogHook(std::move(previousHook_));
        WindowFixture::TearDown();
    }

    [[nodiscard]] bool HeaderShown() const {
        return !window->statusBar()
                    ->findChild<QLabel*>(QStringLiteral("HeaderStatus1"))
                    ->isHidden();
    }
    [[nodiscard]] QString Status() const { return window->statusBar()->currentMessage(); }

    std::unique_ptr<TForm1> window;
    QStringList importTitles;

  private:
    ImportDialogHook previousHook_;
};

struct LoadCase {
    const char* name;
    std::function<void(TForm1&)> load;
    bool header;  // the flag afterwards, when it was on before
};

TEST_F(TableLoads, EveryLoadSetsTheHeaderFlagFromWhatItLoads) {
    const LoadCase cases[] = {
        {"File > Open of a .tab",
         [this](TForm1& w) {
             Choose(Path("plain.tab"));
             w.Open1Click();
         },
         false},
        {"Edit > Paste",
         [this](TForm1& w) {
             w.ToolBar1->SortIndex1->SetValue(1);
             SetClipboardText("C1\t100n\r\nR1\t10k\r\n");
             w.Paste1Click();
         },
         false},
        {"File > Clear", [this](TForm1& w) { w.Clear1Click(); }, false},
        {"File > Reload",
         [this](TForm1& w) {
             Choose(Path("plain.tab"));
             w.Open1Click();
             w.Table().SetFirstRowIsHeader(true);
             w.Reload1Click();
         },
         false},
        {"File > Import > Parts List of a file with a header row",
         [this](TForm1& w) {
             Choose(kSamples + "/partslists/tillitis-tp1-bom.csv");
             w.ImportPartsList1Click();
         },
         true},
        // A refused paste changes nothing, the flag included.
        {"a refused Edit > Paste",
         [this](TForm1& w) {
             w.ToolBar1->SortIndex1->SetValue(4);
             SetClipboardText("C1\t100n\r\n");
             w.Paste1Click();
         },
         true},
    };
    for (const LoadCase& c : cases) {
        window = CreateWindow();
        window->Menu.FirstRowIsHeader1->trigger();
        ASSERT_TRUE(window->Table().FirstRowIsHeader()) << c.name;
        EXPECT_TRUE(HeaderShown()) << c.name;
        c.load(*window);
        EXPECT_EQ(window->Table().FirstRowIsHeader(), c.header) << c.name;
        EXPECT_EQ(window->Menu.FirstRowIsHeader1->isChecked(), c.header) << c.name;
        EXPECT_EQ(HeaderShown(), c.header) << c.name;
        if (c.header) continue;
        // Undo brings the flag back with the table it described.
        window->Menu.Undo1->trigger();
        EXPECT_TRUE(window->Table().FirstRowIsHeader()) << c.name;
        EXPECT_TRUE(HeaderShown()) << c.name;
    }
}

// The table kept at the close comes back with its header flag, whatever the
// table before the recovery had.
TEST_F(TableLoads, RecoverBringsBackTheHeaderFlagOfTheTableKeptAtTheClose) {
    Activate(*window);
    window->Table().SetCell(0, 1, "Ref");
    window->Table().SetCell(0, 2, "C1");
    window->Menu.FirstRowIsHeader1->trigger();
    ASSERT_TRUE(window->close());

    window = CreateWindow();
    window->Clear1Click();
    EXPECT_FALSE(window->Table().FirstRowIsHeader());
    window->Recover1Click();
    EXPECT_EQ(window->Table().Cell(0, 2), "C1");
    EXPECT_TRUE(window->Table().FirstRowIsHeader());
    EXPECT_TRUE(HeaderShown());
}

// The count: a headerless .tab after a CSV with a header row keeps
// all of its parts in the collate.
TEST_F(TableLoads, AHeaderlessTableOpenedAfterAnImportKeepsItsFirstPart) {
    Choose(kSamples + "/partslists/tillitis-tp1-bom.csv");
    window->ImportPartsList1Click();
    ASSERT_TRUE(window->Table().FirstRowIsHeader());
    Choose(Path("plain.tab"));
    window->Open1Click();
    window->ToolBar1->SortIndex1->SetValue(1);
    window->ToolBar1->Skip1->setChecked(false);
    window->Sort1Click();
    EXPECT_EQ(window->Table().Cell(0, 1), "2");  // C1 and C2: 100n
    EXPECT_EQ(window->Table().Cell(0, 2), "1");  // R1: 10k
}

struct OpenCase {
    const char* name;
    QString file;
    std::function<void(TForm1&)> check;
};

// File > Open takes a file as a drop would: a .csv to the parts-list import
// (not its quoted lines as tab-delimited text), a .pos to the module-position
// import; any other name opens as before.
TEST_F(TableLoads, OpenTakesEachFileToTheCommandThatReadsIt) {
    WriteFile(Path("list.csv"), "\"Ref\",\"Value\"\r\n\"C1\",\"100n\"\r\n");
    WriteFile(Path("list.dat"), "\"C1\",\"100n\"\r\n");
    WriteFile(Path("top.pos"),
              "# Ref Val Package PosX PosY Rot Side\r\n"
              "C1 100n C0402 1.0 2.0 0 top\r\n## End\r\n");
    const OpenCase cases[] = {
        {"a .csv file", Path("list.csv"),
         [this](TForm1& w) {
             EXPECT_EQ(importTitles, QStringList{"Import Parts List: list.csv"});
             EXPECT_EQ(w.Table().Cell(0, 2), "C1");
             EXPECT_EQ(w.Table().Cell(1, 2), "100n");
             EXPECT_TRUE(w.Table().FirstRowIsHeader());
         }},
        {"a .pos file", Path("top.pos"),
         [this](TForm1& w) {
             EXPECT_TRUE(importTitles.isEmpty());
             EXPECT_EQ(w.History().UndoName(), "Modules Position Import");
         }},
        {"a file of another name", Path("list.dat"),
         [this](TForm1& w) {
             EXPECT_TRUE(importTitles.isEmpty());
             EXPECT_EQ(w.Table().Cell(0, 1), "\"C1\",\"100n\"");
             EXPECT_EQ(w.History().UndoName(), "Open");
         }},
    };
    for (const OpenCase& c : cases) {
        window = CreateWindow();
        window->ToolBar1->Skip1->setChecked(false);
        window->ToolBar1->SortIndex1->SetValue(0);
        SetClipboardText("C1\t100n\r\n");
        window->Paste1Click();
        importTitles.clear();
        messages.clear();
        Choose(c.file);
        window->Open1Click();
        SCOPED_TRACE(c.name);
        c.check(*window);
        EXPECT_TRUE(messages.empty());
    }
}

struct PasteCase {
    const char* name;
    std::string text;
    QString status;  // after the refusal
};

TEST_F(TableLoads, APasteRefusedForItsSeparatorPointsAtPasteSpecial) {
    const PasteCase cases[] = {
        {"comma", "Ref,Value,Footprint\r\nC1,100n,C0402\r\nR1,10k,R0402\r\n",
         QStringLiteral("The clipboard holds comma-separated text: use Edit > Paste Special…")},
        {"semicolon", "Ref;Value;Footprint\r\nC1;100n;C0402\r\nR1;10k;R0402\r\n",
         QStringLiteral("The clipboard holds semicolon-separated text: use Edit > Paste "
                        "Special…")},
        {"aligned",
         "Part     Value          Package\r\n"
         "C1       100n           C0402\r\n"
         "C2       10u            C0805\r\n"
         "R1       10k            R0402\r\n"
         "R2       4k7            R0402\r\n",
         QStringLiteral("The clipboard holds space-aligned columns: use Edit > Paste Special…")},
        // Tab-delimited text too narrow for the sort index, or prose: nothing
        // to add.
        {"tab", "C1\t100n\r\nR1\t10k\r\n", QStringLiteral("before")},
        {"prose",
         "Bring the board up slowly and watch the current of the supply\r\n"
         "Then check that every rail sits where it should be\r\n"
         "Only then is the firmware loaded onto the part\r\n",
         QStringLiteral("before")},
    };
    for (const PasteCase& c : cases) {
        messages.clear();
        window->ToolBar1->SortIndex1->SetValue(4);
        window->ShowStatus(QStringLiteral("before"));
        SetClipboardText(c.text);
        window->Paste1Click();
        // The box says what it always said.
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0], std::make_pair(MessageKind::Message,
                                              QString("Sort index greater than number of columns")))
            << c.name;
        EXPECT_EQ(Status(), c.status) << c.name;
        EXPECT_EQ(window->Menu.PasteSpecial1->text().remove(QLatin1Char('&')),
                  QStringLiteral("Paste Special…"));
    }
}

}  // namespace
}  // namespace tallovar::testing
