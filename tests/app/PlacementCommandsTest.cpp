// File > Import > Placement File… and Tools > Check Against Placement…: the
// questions answered through the placement hooks, the one message, the
// report, and a refusal that changes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "WindowFixture.h"
#include "app/dialogs/PlacementChoicesDialog.h"
#include "app/dialogs/PlacementDialogs.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"
#include "tests/support/TableState.h"

namespace tallovar::testing {
namespace {

// Folder of the checked-in fixtures, taken from the build's TALLOVAR_TEST_DATA definition; every
// fixture path below is built on it.
const QString kData = QStringLiteral(TALLOVAR_TEST_DATA);

// What the import's dialog is answered with: the file and the units, the
// other choices as proposed.
struct PlacementImportAnswer {
    QString path;
    // Units the table is to receive; the tests that leave this at its default expect millimetre
    // values in the table.
    PlacementUnits units = PlacementUnits::Millimetres;
    // Reading options handed through unchanged; an empty set lets the importer judge the file's
    // unit itself.
    PlacementReadOptions read = {};
};

// Opens a small parts list and replaces the placement hooks, so each dialog question is answered
// from importAnswer or checkAnswer and each report is captured instead of shown.
class PlacementCommands : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window = CreateWindow();
        // Skip1 is unchecked before the list is opened so that every test starts from the same
        // toolbar state.
        window->ToolBar1->Skip1->setChecked(false);
        QDir().mkpath(Path("parts"));
        // Four rows in two columns: C1 and R1 can be placed, X9 is not in any fixture, and the
        // last row holds two references, c1 and R1, so it repeats both earlier ones.
        WriteFile(Path("parts/list.tab"), "C1\t100n\r\nR1\t10k\r\nX9\t?\r\nc1 R1\t\r\n");
        Choose(Path("parts/list.tab"));
        window->Open1Click();
        // SetPlacementHooks returns the hooks it replaces; they are kept in previous_ and put back
        // in TearDown.
        previous_ = SetPlacementHooks(
            PlacementHooks{.ask = [this](PlacementCommand command, const PlacementChoices& proposed,
                                         const QString& folder) -> std::optional<PlacementChoices> {
                               // Every question is recorded, including cancelled ones, so tests
                               // can inspect what was proposed even when nothing is run.
                               folders.push_back(folder);
                               proposals.push_back(proposed);
                               PlacementChoices chosen = proposed;
                               if (command == PlacementCommand::Import) {
                                   // An unset importAnswer makes the import dialog behave as
                                   // cancelled.
                                   if (!importAnswer) return std::nullopt;
                                   chosen.files = {importAnswer->path};
                                   chosen.units = importAnswer->units;
                                   chosen.read = importAnswer->read;
                               } else {
                                   // An empty checkAnswer likewise cancels the check; only the
                                   // file list is answered, and the other proposed choices pass
                                   // through unchanged.
                                   if (checkAnswer.isEmpty()) return std::nullopt;
                                   chosen.files = checkAnswer;
                               }
                               return chosen;
                           },
                           .showReport = [this](const QString& text) { reports.push_back(text); }});
    }
    void TearDown() override {
        // The saved hooks are restored before the window fixture is torn down, so no later test
        // sees this fixture's lambdas.
        SetPlacementHooks(std::move(previous_));
        WindowFixture::TearDown();
    }

    // Holds the window that the fixture's CreateWindow returned; the hooks capture this fixture,
    // so they must not outlive it.
    std::unique_ptr<TForm1> window;
    std::optional<PlacementImportAnswer> importAnswer;
    QStringList checkAnswer;
    QStringList folders;
    // Text of each report passed to showReport, in order; the check uses this instead of the
    // message list.
    QStringList reports;
    // Proposed choices of each question, in order; a check followed by an import gives two
    // entries.
    std::vector<PlacementChoices> proposals;

  private:
    PlacementHooks previous_;
};

TEST_F(PlacementCommands, ImportFromTheMenuWritesFourColumnsAndShowsOneMessage) {
    importAnswer = PlacementImportAnswer{kData + "/fixtures/placement-aligned-report.txt",
                                         PlacementUnits::Millimetres};
    window->findChild<QAction*>(QStringLiteral("PlacementFile1"))->trigger();
    // Exactly one message sums up the import: C1 and R1 are placed, U1 appears only in the file,
    // X9 gets nothing, and the c1 R1 row is skipped.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].second,
              "Placed 2 rows. 1 reference in the file not in the list: U1. 1 row without a "
              "placement: X9. 1 row holds several references and got nothing.");
    const CellTable& table = window->Table();
    // The two list columns are followed by one block of four columns, so the last column index
    // goes from 2 to 6.
    EXPECT_EQ(window->LastCol(), 6);
    // Cells are addressed as column then row: column 2 of row 1 holds C1's X value.
    EXPECT_EQ(table.Cell(2, 1), "25.4");
    EXPECT_EQ(table.Cell(5, 1), "top");
    EXPECT_EQ(table.Cell(4, 2), "180");
    // Row 4, the row with several references, keeps its placement cells empty.
    EXPECT_EQ(table.Cell(2, 4), "");
    // The import remembers the folder of the chosen file under FileDir.
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(kData + "/fixtures").toStdString());
}

// The units question can read a file that does not say its unit in inches;
// a file without parts (EAGLE's empty side) changes nothing and says so.
TEST_F(PlacementCommands, ImportReadsAChosenUnitAndAnEmptySideChangesNothing) {
    // The file is read as inches but written to the table as millimetres.
    importAnswer = PlacementImportAnswer{kData + "/fixtures/placement-kicad-inches.csv",
                                         PlacementUnits::Millimetres,
                                         PlacementReadOptions{.unit = LengthUnit::Inch}};
    window->findChild<QAction*>(QStringLiteral("PlacementFile1"))->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].second.endsWith(
        QStringLiteral("Coordinates read as inches, the unit chosen for the file.")))
        << messages[0].second.toStdString();
    EXPECT_EQ(window->Table().Cell(2, 1), "31.75");  // C1

    const int lastCol = window->LastCol();
    const QString empty = kData + "/fixtures/PnP_sensor-empty_back.txt";
    // Only the path is given, so the units fall back to millimetres.
    importAnswer = PlacementImportAnswer{empty};
    window->findChild<QAction*>(QStringLiteral("PlacementFile1"))->trigger();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].second, "No placements in " + empty +
                                      ": a board side with no parts; the table is unchanged.");
    // The last column is unchanged, so no empty block was added.
    EXPECT_EQ(window->LastCol(), lastCol);
}

// A board's top and bottom files fill one block of four columns; a part in
// both is reported and keeps its first placement; undo and redo take the
// second file back and forth, block and all.
TEST_F(PlacementCommands, TopAndBottomFilesFillOneBlockAndUndoTakesTheSecondBack) {
    const char* header = "Designator,Mid X,Mid Y,Layer,Rotation\r\n";
    WriteFile(Path("top.csv"), std::string(header) + "C1,1mm,2mm,T,0\r\n");
    // C1 appears in both files; the bottom file's C1 at 9,9 must lose to the top file's 1,2.
    WriteFile(Path("bottom.csv"), std::string(header) + "R1,3mm,4mm,B,90\r\nC1,9mm,9mm,B,0\r\n");
    const auto import = [&](const char* name) {
        importAnswer = PlacementImportAnswer{Path(name), PlacementUnits::Millimetres};
        window->findChild<QAction*>(QStringLiteral("PlacementFile1"))->trigger();
    };
    import("top.csv");
    // The snapshot after the first import is what undo must restore.
    const std::string afterTop = TableState(window->Table());
    import("bottom.csv");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].second.contains(
        QStringLiteral("1 reference placed twice, the first placement kept: C1.")))
        << messages[1].second.toStdString();
    const CellTable& table = window->Table();
    // C1 keeps its top placement and the side is written out as top rather than the file's T.
    EXPECT_EQ(RowCells(table, 1), (std::vector<std::string>{"C1", "100n", "1", "2", "0", "top"}));
    EXPECT_EQ(RowCells(table, 2),
              (std::vector<std::string>{"R1", "10k", "3", "4", "90", "bottom"}));
    // The second file writes into the existing block at column 2 instead of opening another one.
    EXPECT_EQ(table.PlacementCol(), 2);
    EXPECT_EQ(window->LastCol(), 6);
    const std::string afterBottom = TableState(table);

    window->findChild<QAction*>(QStringLiteral("Undo1"))->trigger();
    EXPECT_EQ(TableState(window->Table()), afterTop);
    // Undo removes only the bottom file's placements; the block and its start column stay from the
    // first import.
    EXPECT_EQ(window->Table().PlacementCol(), 2);
    window->findChild<QAction*>(QStringLiteral("Redo1"))->trigger();
    EXPECT_EQ(TableState(window->Table()), afterBottom);
}

TEST_F(PlacementCommands, ARefusedImportChangesNothingAndACancelDoesNothing) {
    // No answer is set, so nothing happens and no message is shown.
    window->PlacementFile1Click();  // cancelled
    EXPECT_TRUE(messages.empty());
    importAnswer =
        PlacementImportAnswer{kData + "/fixtures/placement-no-columns.csv", PlacementUnits::AsIs};
    window->PlacementFile1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].second,
              "Not a placement file: " + kData + "/fixtures/placement-no-columns.csv");
    // The refused file leaves the table at its two original columns with no cells filled.
    EXPECT_EQ(window->LastCol(), 2);
    EXPECT_EQ(window->Table().Cell(2, 1), "");
}

TEST_F(PlacementCommands, CheckShowsTheReportWithoutChangingTheTable) {
    checkAnswer = {kData + "/fixtures/placement-ranges.pos",
                   kData + "/fixtures/placement-ranges-bottom.csv"};
    window->findChild<QAction*>(QStringLiteral("CheckPlacement1"))->trigger();
    // A check reports through showReport only and adds no message.
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(
        reports[0].startsWith("Reference column 0; no do-not-fit rule.\n"
                              "Checked 3 references of the list against 18 placements in 2 files.\n"
                              "In the list but in no placement file (1): X9\n"))
        << reports[0].toStdString();
    // The fourth row's c1 and R1 repeat rows 1 and 2, so both count twice even though one is
    // written in lowercase.
    EXPECT_TRUE(reports[0].contains("Twice in the list (2): C1 R1\n"));
    EXPECT_EQ(window->LastCol(), 2);
    EXPECT_EQ(window->Table().Cell(2, 1), "");
}

// A grouped list with a header row: the reference column comes from the
// names of row 1 (else the toolbar's), and its grouped cells are split.
class GroupedPlacement : public PlacementCommands {
  protected:
    void SetUp() override {
        PlacementCommands::SetUp();
        // A grouped list: row 1 names the columns, one row holds C1 and C2 together, and R2 is
        // marked DNP in the Fit column.
        WriteFile(Path("grouped.tab"),
                  "Qty\tValue\tDesignator\tFit\r\n2\t100n\tC1, C2\t\r\n1\t10k\tR1\t\r\n"
                  "1\t1k\tR2\tDNP\r\n");
        WriteFile(Path("top.csv"),
                  "Designator,Mid X,Mid Y,Layer,Rotation\r\n"
                  "C1,1,1,T,0\r\nC2,2,2,T,0\r\nR1,3,3,T,0\r\nR2,4,4,T,0\r\n"
                  "U9,5,5,T,0\r\n");
        Choose(Path("grouped.tab"));
        window->Open1Click();
        // Sets the toolbar's reference column to 3; the proposal falls back to this column when
        // there is no header row.
        window->ToolBar1->CompRefSpin1->SetValue(3);
        // Messages from opening the file are cleared so that each test counts only its own.
        messages.clear();
    }
};

struct ColumnCase {
    const char* name;
    // Whether row 1 is treated as a header row for this case.
    bool header;
    // Reference column the dialogs are expected to propose.
    int proposed;
};

TEST_F(GroupedPlacement, TheReferenceColumnIsTheOneTheHeaderRowNames) {
    const ColumnCase cases[] = {
        {"header row naming Designator", true, 2},
        {"no header row: the toolbar's", false, 3},
    };
    for (const ColumnCase& c : cases) {
        window->Table().SetFirstRowIsHeader(c.header);
        proposals.clear();
        // Both commands are cancelled because neither answer is set, yet each still records its
        // proposal.
        window->CheckPlacement1Click();  // cancelled
        window->PlacementFile1Click();   // cancelled
        ASSERT_EQ(proposals.size(), 2u) << c.name;
        EXPECT_EQ(proposals[0].refColumn, c.proposed) << c.name;
        EXPECT_EQ(proposals[1].refColumn, c.proposed) << c.name;
    }
}

TEST_F(GroupedPlacement, TheImportDoesNotCallReferencesOfGroupedRowsMissing) {
    // Turns on the header row from the menu, so Designator in column 2 becomes the reference
    // column.
    window->Menu.FirstRowIsHeader1->trigger();
    importAnswer = PlacementImportAnswer{Path("top.csv"), PlacementUnits::Millimetres};
    window->PlacementFile1Click();
    ASSERT_EQ(messages.size(), 1u);
    // C1 and C2 are in the file but appear only in the grouped row, so they are named as such
    // instead of as missing from the list.
    EXPECT_EQ(messages[0].second,
              "Placed 2 rows. 1 reference in the file not in the list: U9. 1 row holds several "
              "references and got nothing. 2 references of the file only in such rows: C1 C2. "
              "Coordinates read as millimetres: nothing in the file names a unit.")
        << messages[0].second.toStdString();
    // Row 1 is the header row, and the new block's first cell there gets the name PosX.
    EXPECT_EQ(window->Table().Cell(4, 1), "PosX");
    // Row 3 is R1, and its X from top.csv lands in column 4, the first column after the list's
    // four.
    EXPECT_EQ(window->Table().Cell(4, 3), "3");
}

// The check shows the do-not-fit rule it uses in its dialog and report, and
// keeps it, the files and the import's units in a section of their own.
TEST_F(GroupedPlacement, TheChecksChoicesAreShownAndKeptInTheirOwnSection) {
    window->Menu.FirstRowIsHeader1->trigger();
    checkAnswer = {Path("top.csv")};
    window->CheckPlacement1Click();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(
        reports[0].startsWith("Reference column 2 (Designator); no do-not-fit rule.\n"
                              "Checked 4 references of the list against 5 placements"))
        << reports[0].toStdString();

    // The dialog's answer: do-not-fit words in column 3.
    PlacementHooks hooks = SetPlacementHooks({});
    // Wraps the fixture's ask so that the check is answered as before, with do-not-fit column 3
    // added to the choices.
    PlacementHooks answering = hooks;
    answering.ask = [&](PlacementCommand command, const PlacementChoices& proposed,
                        const QString& folder) {
        std::optional<PlacementChoices> chosen = hooks.ask(command, proposed, folder);
        if (chosen) chosen->doNotFit.columns = {3};
        return chosen;
    };
    // The fixture's hooks are put back right after this check, so the next question is answered
    // without column 3 being added.
    SetPlacementHooks(answering);
    window->CheckPlacement1Click();
    SetPlacementHooks(hooks);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].contains("do-not-fit words DNP, DNF"));
    EXPECT_TRUE(reports[1].contains("in columns 3.\n"));
    EXPECT_TRUE(reports[1].contains("Marked do-not-fit but placed (1): R2"))
        << reports[1].toStdString();

    const std::string ini = Ini();
    // The choices are written to the Placement section of the ini file; the words DNP and DNF
    // appear here without being set by this test.
    EXPECT_NE(ini.find("[Placement]\r\nUnits=mm\r\nDoNotFitWords=DNP, DNF"), std::string::npos)
        << ini;
    EXPECT_NE(ini.find("DoNotFitColumns=3\r\nCheckFile1=" +
                       QFile::encodeName(Path("top.csv")).toStdString() + "\r\n"),
              std::string::npos)
        << ini;
    // The next check starts from what was kept.
    proposals.clear();
    // Cancels the next check so that only its proposal is recorded.
    checkAnswer.clear();
    window->CheckPlacement1Click();
    ASSERT_EQ(proposals.size(), 1u);
    // Column 3 can only come from the kept settings, since the restored hooks no longer add it.
    EXPECT_EQ(proposals[0].doNotFit.columns, std::vector<int>{3});
    EXPECT_EQ(proposals[0].files, QStringList{Path("top.csv")});
}

// Builds the dialog directly from a small table with a header row naming Qty in column 0 and
// Designator in column 2.
TEST(PlacementChoicesDialogTest, ShowsEveryChoiceWithTheColumnsByTheirNames) {
    CellTable table(5, 4);
    table.SetCell(0, 1, "Qty");
    table.SetCell(2, 1, "Designator");
    table.SetCell(2, 2, "C1, C2");
    table.SetFirstRowIsHeader(true);
    PlacementChoices proposed;
    proposed.files = {QStringLiteral("/boards/top.pos"), QStringLiteral("/boards/bottom.pos")};
    // With Designator named in the header row, the proposed reference column is 2.
    proposed.refColumn = ProposedReferenceColumn(table, 0);
    proposed.doNotFit.columns = {3};
    const PlacementChoicesDialog dialog(PlacementCommand::Check, table, proposed, QString());
    auto* column = dialog.findChild<QComboBox*>(QStringLiteral("ReferenceColumn"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->currentText(), QStringLiteral("2: Designator"));
    // Column 1 has no name in the header row, so its item shows only its number.
    EXPECT_EQ(column->itemText(1), QStringLiteral("1"));
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("ReferenceColumnSource"))
                    ->text()
                    .contains(QStringLiteral("“Designator”")));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("DoNotFitColumns"))->text(), "3");
    EXPECT_EQ(dialog.findChild<QListWidget*>(QStringLiteral("PlacementFiles"))->count(), 2);
    // The check's dialog shows no units choice; only the import asks about units.
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("PlacementUnits")), nullptr);
    const std::optional<PlacementChoices> chosen = dialog.Choices();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->refColumn, 2);
    EXPECT_EQ(chosen->files, proposed.files);
    EXPECT_EQ(chosen->doNotFit.columns, std::vector<int>{3});

    // Columns that are no list of numbers cannot be checked with.
    dialog.findChild<QLineEdit*>(QStringLiteral("DoNotFitColumns"))->setText("3,x");
    // The dialog gives no choices while the do-not-fit columns cannot be read as a list of
    // numbers.
    EXPECT_FALSE(dialog.Choices().has_value());
}

}  // namespace
}  // namespace tallovar::testing
