// Edit > Collate with Options...: the dialog's answer runs the collate and is
// kept in the settings file; the toolbar button and Ctrl+Shift+L run it again
// without asking; the report dock lists the findings and selects their rows.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <map>

#include "WindowFixture.h"
#include "app/dialogs/CollateOptionsDialog.h"
#include "app/grid/StringGrid.h"
#include "app/window/ReportDock.h"
#include "app/window/ToolBar.h"
#include "core/collate/CollateOptionsText.h"
#include "settings/SettingsFile.h"

namespace tallovar::testing {
namespace {

// The fixture puts a hook in place of the collate options dialog. Each time the dialog would open,
// the hook records the options it was given in `shown` and answers with the next queued entry of
// `answers`. When the queue is empty, it answers with nothing, which the window takes as a cancel.
class CollateWithOptionsWindow : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The previous hook is kept so that TearDown can restore it; otherwise a later test would
        // call this lambda, which captures the `this` of a destroyed fixture.
        previous_ = SetCollateOptionsHook(
            [this](const CellTable&,
                   const CollateOptions& current) -> std::optional<CollateOptions> {
                shown.push_back(current);
                if (answers.empty()) return std::nullopt;
                CollateOptions answer = answers.front();
                // Answers are used first in, first out, so a test queues them in the order the
                // dialog will open.
                answers.erase(answers.begin());
                return answer;
            });
    }
    void TearDown() override {
        SetCollateOptionsHook(previous_);
        WindowFixture::TearDown();
    }

    // Parts go in rows 1 to 5 with the reference in column 0, the value in column 1 and the
    // package in column 2. Only C1 has a fourth cell, "DNP" in column 3.
    static void FillParts(CellTable& table) {
        const std::vector<std::vector<std::string>> rows{{"R2", "10k", "0603"},
                                                         {"R10", "10k", "0805"},
                                                         {"R1", "10k", "0603"},
                                                         {"C1", "100n", "0402", "DNP"},
                                                         {"C2", "100nF", "0402"}};
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                table.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
    }

    // Clear1 empties the table, which is then given ten rows and the same five parts again, so a
    // rerun starts from the original input rather than from the collated output.
    static void Refill(TForm1& window) {
        window.Menu.Clear1->trigger();
        window.Table().SetRowCount(10);
        FillParts(window.Table());
        window.StringGrid1->TableChanged();
    }

    // These options group by value and package, take references from column 0, treat any text in
    // column 3 as do-not-fit, and join references in natural order with ", ".
    static CollateOptions Chosen() {
        CollateOptions options{.keyColumns = {1, 2}, .refColumn = 0};
        options.doNotFit.columns = {3};
        options.referenceOrder = ReferenceOrder::Natural;
        options.referenceSeparator = ", ";
        return options;
    }

    std::vector<CollateOptions> shown;
    std::vector<CollateOptions> answers;

  private:
    CollateOptionsHook previous_;
};

// Options are compared as their settings-file name=value texts, so every kept option is covered
// and a failure shows which one differs.
std::vector<std::string> Texts(const CollateOptions& options) {
    std::vector<std::string> texts;
    for (const NamedValue& value : CollateOptionsToText(options))
        texts.push_back(value.name + "=" + value.value);
    return texts;
}

TEST_F(CollateWithOptionsWindow, TheChosenOptionsRunAreKeptAndRunAgainWithoutAsking) {
    auto window = CreateWindow();
    Activate(*window);
    FillParts(window->Table());
    answers.push_back(Chosen());
    window->Menu.CollateWithOptions1->trigger();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_TRUE(messages.empty());
    CellTable& table = window->Table();
    // R2 and R1 share 10k/0603, R10 is 10k/0805, C2 is 100nF/0402, and C1 is left out as
    // do-not-fit. The first output row therefore counts 2, with its references in natural order as
    // "R1, R2".
    EXPECT_EQ(table.Cell(0, 1), "2");
    EXPECT_EQ(table.Cell(1, 1), "R1, R2");
    EXPECT_EQ(table.Cell(1, 2), "R10");
    EXPECT_EQ(table.Cell(1, 3), "C2");
    // The options are read back through a fresh step on the file, so this checks what was
    // committed and not what the window holds.
    EXPECT_EQ(Texts(SettingsFile(IniFile().toStdString()).Begin().CollateChoices()),
              Texts(Chosen()));
    EXPECT_NE(Ini().find("[CollateWithOptions]"), std::string::npos);

    ASSERT_NE(window->CollateReportDock(), nullptr);
    EXPECT_TRUE(window->CollateReportDock()->isVisible());
    // Traced from the five rows: 3 groups (10k/0603, 10k/0805, 100nF/0402), 4 parts (R1, R2, R10,
    // C2) and 1 do-not-fit (C1).
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(
        QStringLiteral("5 rows in, 3 groups, 4 parts, 1 do not fit")))
        << window->statusBar()->currentMessage().toStdString();

    // Again, on a fresh list: the shortcut and the button do not ask.
    Refill(*window);
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    // The count stays at 1: the shortcut reran the kept options without opening the dialog.
    EXPECT_EQ(shown.size(), 1U);
    EXPECT_EQ(table.Cell(1, 1), "R1, R2");
    Refill(*window);
    window->ToolBar1->CollateOptionsButton1->click();
    EXPECT_EQ(shown.size(), 1U);
    EXPECT_EQ(table.Cell(1, 1), "R1, R2");

    // The dialog starts from the kept options.
    window->Menu.CollateWithOptions1->trigger();
    // The menu item still asks, and the dialog opens seeded with the kept options.
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(Texts(shown[1]), Texts(Chosen()));
}

TEST_F(CollateWithOptionsWindow, ACancelOrARefusalLeavesTheTable) {
    auto window = CreateWindow();
    FillParts(window->Table());
    // No answer is queued, so the hook cancels and neither the table nor the report dock changes.
    window->Menu.CollateWithOptions1->trigger();  // no answer: cancelled
    EXPECT_EQ(window->Table().Cell(0, 1), "R2");
    EXPECT_EQ(window->CollateReportDock(), nullptr);

    CollateOptions outside = Chosen();
    // Column 400 lies beyond the 30 columns of a new window, so the collate is refused with one
    // message and the table is left as it was.
    outside.keyColumns = {1, 400};
    answers.push_back(outside);
    window->Menu.CollateWithOptions1->trigger();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].second,
              QStringLiteral("Key column 400 is outside the table (columns 0 to 29)"));
    EXPECT_EQ(window->Table().Cell(0, 1), "R2");
}

TEST_F(CollateWithOptionsWindow, ChoosingAFindingSelectsItsRow) {
    auto window = CreateWindow();
    Activate(*window);
    FillParts(window->Table());
    CollateOptions options = Chosen();
    // Keying on the value alone puts all three 10k rows in one group. Their differing packages in
    // column 2 then become a conflict: 0603 for R1 and R2, 0805 for R10.
    options.keyColumns = {1};
    answers.push_back(options);
    window->Menu.CollateWithOptions1->trigger();
    QListWidget* findings = window->CollateReportDock()->Findings();
    ASSERT_GT(findings->count(), 0);
    QListWidgetItem* conflict = findings->item(0);
    EXPECT_TRUE(conflict->text().startsWith(
        QStringLiteral("Conflicts: 10k, column 2: '0603' (R1 R2), '0805' (R10)")))
        << conflict->text().toStdString();
    // The selection is moved away from row 1 first, so that the check below proves the activation
    // moved it.
    window->Table().SetSelection(GridRect{0, 3, 0, 3});
    emit findings->itemActivated(conflict);
    EXPECT_EQ(window->Table().Selection().Top, 1);
    EXPECT_EQ(window->Table().Selection().Bottom, 1);
}

struct SplitCase {
    const char* name;
    std::vector<std::string> refs;  // the reference cells of three 100n rows
    ReferenceSplit split;
    std::string parts;  // the status line's count
    bool said;          // the report says the cells were split
};

// Grouped reference cells are found and split unless told otherwise; a list
// of single references comes out as it always did.
TEST_F(CollateWithOptionsWindow, GroupedReferenceCellsAreSplitByDefaultAndSaidSo) {
    // Grouped cells hold 2 + 3 + 1 = 6 references. Forcing No counts each cell as one part, giving
    // 3. Forcing Yes splits them without the report saying so; only Auto reports the split it
    // found.
    const SplitCase cases[] = {
        {"grouped, auto", {"C1, C2", "C3-C5", "C6"}, ReferenceSplit::Auto, "6 parts", true},
        {"grouped, forced no", {"C1, C2", "C3-C5", "C6"}, ReferenceSplit::No, "3 parts", false},
        {"grouped, forced yes", {"C1, C2", "C3-C5", "C6"}, ReferenceSplit::Yes, "6 parts", false},
        {"single, auto", {"C1", "C2", "C3"}, ReferenceSplit::Auto, "3 parts", false},
    };
    for (const SplitCase& c : cases) {
        auto window = CreateWindow();
        // All three rows share the value 100n in column 1, so each case makes exactly one group.
        for (std::size_t r = 0; r < c.refs.size(); ++r) {
            window->Table().SetCell(0, static_cast<int>(r) + 1, c.refs[r]);
            window->Table().SetCell(1, static_cast<int>(r) + 1, "100n");
        }
        CollateOptions options{.keyColumns = {1}, .refColumn = 0};
        options.splitReferences = c.split;
        answers.push_back(options);
        window->Menu.CollateWithOptions1->trigger();
        EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(
            QString::fromStdString("3 rows in, 1 groups, " + c.parts)))
            << c.name << ": " << window->statusBar()->currentMessage().toStdString();
        QListWidget* findings = window->CollateReportDock()->Findings();
        EXPECT_EQ(findings->item(0)->text().startsWith(QStringLiteral(
                      "Grouped reference cells split: 2 rows hold several references")),
                  c.said)
            << c.name << ": " << findings->item(0)->text().toStdString();
    }
}

TEST(CollateOptionsDialogTest, TheSplitBoxHasThreeStates) {
    const CellTable table(4, 3);
    for (const ReferenceSplit split :
         {ReferenceSplit::Auto, ReferenceSplit::Yes, ReferenceSplit::No}) {
        CollateOptions options;
        options.splitReferences = split;
        // Each split value must come back unchanged from a dialog built with it; the tri-state box
        // gives Auto a state of its own.
        const CollateOptionsDialog dialog(table, options);
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("SplitReferences"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTristate());
        EXPECT_EQ(dialog.Options().splitReferences, split);
    }
    // The settings file's words, and the flags of the versions before auto.
    const std::pair<const char*, ReferenceSplit> kept[] = {{"auto", ReferenceSplit::Auto},
                                                           {"yes", ReferenceSplit::Yes},
                                                           {"no", ReferenceSplit::No},
                                                           {"1", ReferenceSplit::Yes},
                                                           {"0", ReferenceSplit::Auto}};
    // The lookup answers only "SplitRefs". The old flag "1" reads as Yes, and "0" reads as Auto
    // rather than No.
    for (const auto& [word, split] : kept) {
        const CollateOptions back =
            CollateOptionsFromText([&](std::string_view name) -> std::optional<std::string> {
                if (name == "SplitRefs") return std::string(word);
                return std::nullopt;
            });
        EXPECT_EQ(back.splitReferences, split) << word;
    }
}

TEST(CollateOptionsDialogTest, ShowsTheOptionsAndNamesColumnsByTheirHeader) {
    CellTable table(4, 3);
    table.SetCell(0, 1, "Ref");
    table.SetCell(1, 1, "Value");
    // With the header flag set, row 1 names the columns: column 1 is listed as "1: Value", and
    // column 2, with no header text, only by its number.
    table.SetFirstRowIsHeader(true);
    CollateOptions options{.keyColumns = {1, 3}, .refColumn = 0};
    options.quantityColumn = 2;
    options.doNotFit.anyColumn = true;
    options.doNotFitHandling = DoNotFitHandling::Keep;
    options.splitReferences = ReferenceSplit::Yes;
    options.referenceOrder = ReferenceOrder::Natural;
    options.referenceSeparator = ";";
    options.ranges = true;
    options.boards = 5;
    options.sparesPercent = 10;
    options.showConflicts = true;
    options.mergeNearDuplicates = true;
    options.groupByReferenceClass = false;
    const CollateOptionsDialog dialog(table, options);
    // Every option set above comes back unchanged from the dialog.
    EXPECT_EQ(Texts(dialog.Options()), Texts(options));
    auto* keys = dialog.findChild<QListWidget*>(QStringLiteral("KeyColumns"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->item(1)->text(), QStringLiteral("1: Value"));
    EXPECT_EQ(keys->item(2)->text(), QStringLiteral("2"));
}

TEST(CollateOptionsText, EveryOptionSurvivesTheSettingsFile) {
    CollateOptions options{.keyColumns = {3, 5}, .refColumn = 2};
    options.doNotFit.words = {"DNP", "Do Not Fit"};
    options.doNotFit.columns = {6, 7};
    options.referenceSeparator = " ";
    options.sparesFixed = 3;
    options.groupByReferenceClass = false;
    // The options' name/value pairs go into a map, and the lookup reads them back from it as the
    // settings section would.
    std::map<std::string, std::string> file;
    for (const NamedValue& value : CollateOptionsToText(options))
        file[value.name] = value.value;
    const CollateOptions back =
        CollateOptionsFromText([&](std::string_view name) -> std::optional<std::string> {
            const auto at = file.find(std::string(name));
            // An absent name gives nullopt, which leaves that option at its default.
            if (at == file.end()) return std::nullopt;
            return at->second;
        });
    EXPECT_EQ(Texts(back), Texts(options));
    // Nothing kept: the defaults.
    EXPECT_EQ(Texts(CollateOptionsFromText([](std::string_view) { return std::nullopt; })),
              Texts(CollateOptions{}));
}

}  // namespace
}  // namespace tallovar::testing
