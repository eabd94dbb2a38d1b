// The last steps a user trusts without checking by hand: the collate report
// stays true to the table it describes (greyed once the table changes), its
// findings that name rows select them with the key and reference cells in
// view, and every save dialog but File > Save asks before replacing a file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <functional>

#include "WindowFixture.h"
#include "app/dialogs/CollateOptionsDialog.h"
#include "app/dialogs/PlacementDialogs.h"
#include "app/grid/StringGrid.h"
#include "app/window/Clipboard.h"
#include "app/window/CsvExport.h"
#include "app/window/ReportDock.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"
#include "settings/SettingsFile.h"

namespace tallovar::testing {
namespace {

class ReportDockState : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        previous_ = SetCollateOptionsHook(
            [](const CellTable&, const CollateOptions& current) -> std::optional<CollateOptions> {
                return current;
            });
        window = CreateWindow();
        // The fixture's own window is unchecked here too; each change case makes a fresh window
        // and unchecks it again before collating.
        window->ToolBar1->Skip1->setChecked(false);
        // Four rows keyed on the value column: R2 and R10 share 10k, while C1 and C2 hold 100n and
        // 100nF, two keys that differ only by a trailing F.
        WriteFile(Path("parts.tab"),
                  "R2\t10k\t0603\r\nR10\t10k\t0805\r\nC1\t100n\t0402\r\n"
                  "C2\t100nF\t0402\r\n");
        // Key: the value; references in column 0.
        SettingsStep settings = SettingsFile(IniFile().toStdString()).Begin();
        settings.KeepCollateChoices(CollateOptions{.keyColumns = {1}, .refColumn = 0});
        settings.Commit();
    }
    void TearDown() override {
        // The window is destroyed first, while the test hook is still installed, and only then is
        // the hook restored.
        window.reset();
        SetCollateOptionsHook(previous_);
        WindowFixture::TearDown();
    }

    // Choose comes before Open1Click so that the open picks up parts.tab. The collate then reads
    // the key and reference columns that SetUp stored in the settings.
    void OpenAndCollate() {
        Choose(Path("parts.tab"));
        window->Open1Click();
        window->CollateWithOptions1Click();
    }
    // Dereferences the dock pointer without a check; the change loop asserts it is non-null before
    // calling this.
    [[nodiscard]] ReportDock& Dock() const { return *window->CollateReportDock(); }

    std::unique_ptr<TForm1> window;

  private:
    CollateOptionsHook previous_;
};

struct ChangeCase {
    const char* name;
    std::function<void(TForm1&)> change;
};

// Each case gets a fresh window, so no earlier case's history or report carries over. The report
// is checked as current, the change is applied, and then all four signs of staleness are checked:
// IsStale, disabled findings, a visible StaleNote, and the title text.
TEST_F(ReportDockState, AnyChangeOfTheTableGreysTheReport) {
    const ChangeCase cases[] = {
        {"Edit > Undo", [this](TForm1& w) { w.Menu.Undo1->trigger(); }},
        {"Edit > Redo",
         [this](TForm1& w) {
             // Undo alone would already grey the report. Showing a fresh empty report before Redo
             // means only Redo's own change is measured.
             w.Menu.Undo1->trigger();
             w.CollateReportDock()->ShowReport(CommandOutcome{});
             w.Menu.Redo1->trigger();
         }},
        {"File > Clear", [this](TForm1& w) { w.Clear1Click(); }},
        {"File > Open",
         [this](TForm1& w) {
             Choose(Path("parts.tab"));
             w.Open1Click();
         }},
        {"Edit > Paste",
         [this](TForm1& w) {
             SetClipboardText("X1\ty\r\n");
             // Sort index 0 keeps the two-column clipboard line from being refused. A paste with a
             // sort index beyond the table's columns is refused with a message and changes
             // nothing.
             w.ToolBar1->SortIndex1->SetValue(0);
             w.Paste1Click();
         }},
        {"Edit > First Row Is Header", [this](TForm1& w) { w.Menu.FirstRowIsHeader1->trigger(); }},
    };
    for (const ChangeCase& c : cases) {
        window = CreateWindow();
        window->ToolBar1->Skip1->setChecked(false);
        OpenAndCollate();
        ASSERT_NE(window->CollateReportDock(), nullptr) << c.name;
        ASSERT_FALSE(Dock().IsStale()) << c.name;
        EXPECT_TRUE(Dock().Findings()->isEnabled()) << c.name;
        c.change(*window);
        EXPECT_TRUE(Dock().IsStale()) << c.name;
        EXPECT_FALSE(Dock().Findings()->isEnabled()) << c.name;
        EXPECT_FALSE(Dock().findChild<QLabel*>(QStringLiteral("StaleNote"))->isHidden()) << c.name;
        EXPECT_TRUE(Dock().windowTitle().contains("the table changed since this report")) << c.name;
        // A new collate makes it true again.
        window->CollateAgain1Click();
        EXPECT_FALSE(Dock().IsStale()) << c.name;
    }
}

// The key is in column 20 (twenty tabs precede it). After the collate the test expects the key
// value in column 21 of the selected row.
TEST_F(ReportDockState, ANearDuplicateFindingSelectsItsGroupWithTheKeyInView) {
    // A wide table: the key sits far right of the references.
    WriteFile(Path("parts.tab"),
              "R2\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t10k\r\nC1\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
              "\t\t\t\t100n\r\nC2\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t100nF\r\n");
    SettingsStep settings = SettingsFile(IniFile().toStdString()).Begin();
    settings.KeepCollateChoices(CollateOptions{.keyColumns = {20}, .refColumn = 0});
    settings.Commit();
    Activate(*window);
    OpenAndCollate();
    QListWidget* findings = Dock().Findings();
    QListWidgetItem* near = nullptr;
    for (int i = 0; i < findings->count(); ++i)
        if (findings->item(i)->text().startsWith("Near-duplicate keys: ")) near = findings->item(i);
    ASSERT_NE(near, nullptr);
    // A selection is set before activation, so the check below measures where the finding moved
    // it.
    window->Table().SetSelection(GridRect{0, 1, 0, 1});
    // Emitting itemActivated does what a user's activation of the item would.
    emit findings->itemActivated(near);
    const int row = window->Table().Selection().Top;
    EXPECT_EQ(window->Table().Cell(21, row), "100n");
    const QAbstractItemModel* model = window->StringGrid1->model();
    // The key cell's rectangle must meet the viewport's rectangle, which holds only if the grid
    // scrolled across to column 21.
    const QRect key = window->StringGrid1->visualRect(model->index(row, 21));
    EXPECT_TRUE(window->StringGrid1->viewport()->rect().intersects(key));
}

struct SaveCase {
    const char* name;
    FileDialog dialog;
    bool asks;
};

// What the toolkit's dialog is told: only File > Save replaces without a word.
TEST(SaveDialogs, EverySaveButFileSaveAsksBeforeReplacingAFile) {
    const SaveCase cases[] = {
        {"File > Save", SaveTableDialog(), false},
        {"File > Export > CSV", CsvExportDialog(), true},
        {"the check report's Save as text", ReportTextDialog(), true},
    };
    for (const SaveCase& c : cases) {
        // Both sides are checked: the FileDialog description, and the QFileDialog built from it.
        // DontConfirmOverwrite must be set exactly when the case does not ask.
        EXPECT_EQ(c.dialog.DialogMode, FileDialog::Mode::Save) << c.name;
        EXPECT_EQ(c.dialog.ConfirmOverwrite, c.asks) << c.name;
        const std::unique_ptr<QFileDialog> shown = QtFileDialog(c.dialog, nullptr);
        EXPECT_EQ(shown->testOption(QFileDialog::DontConfirmOverwrite), !c.asks) << c.name;
        EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptSave) << c.name;
    }
}

// The window's CSV export goes through the dialog that asks.
TEST_F(ReportDockState, TheCsvExportAsksBeforeReplacingTheFileTheTableCameFrom) {
    Choose(Path("parts.tab"));
    window->Open1Click();
    // The open's dialog is recorded as entry 0, so the export's dialog is entry 1.
    Choose(Path("parts.tab"));
    window->ExportCsv1Click();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].Name, "SaveDialog2");
    EXPECT_TRUE(dialogs[1].ConfirmOverwrite);
}

}  // namespace
}  // namespace tallovar::testing
