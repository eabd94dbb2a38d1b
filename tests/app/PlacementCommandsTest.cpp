// File > Import > Placement File… and Tools > Check Against Placement…: the
// questions answered through the placement hooks, the one message, the
// report, and a refusal that changes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>

#include "WindowFixture.h"
#include "app/dialogs/PlacementDialogs.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"
#include "tests/support/TableState.h"

namespace tallovar::testing {
namespace {

const QString kData = QStringLiteral(TALLOVAR_TEST_DATA);

class PlacementCommands : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window = CreateWindow();
        window->ToolBar1->Skip1->setChecked(false);
        QDir().mkpath(Path("parts"));
        WriteFile(Path("parts/list.tab"), "C1\t100n\r\nR1\t10k\r\nX9\t?\r\nc1 R1\t\r\n");
        Choose(Path("parts/list.tab"));
        window->Open1Click();
        previous_ = SetPlacementHooks(
            PlacementHooks{.importFile =
                               [this](const QString& folder) {
                                   folders.push_back(folder);
                                   return importAnswer;
                               },
                           .checkFiles =
                               [this](const QString& folder) {
                                   folders.push_back(folder);
                                   return checkAnswer;
                               },
                           .showReport = [this](const QString& text) { reports.push_back(text); }});
    }
    void TearDown() override {
        SetPlacementHooks(std::move(previous_));
        WindowFixture::TearDown();
    }

    std::unique_ptr<TForm1> window;
    std::optional<PlacementImportAnswer> importAnswer;
    QStringList checkAnswer;
    QStringList folders;
    QStringList reports;

  private:
    PlacementHooks previous_;
};

TEST_F(PlacementCommands, ImportFromTheMenuWritesFourColumnsAndShowsOneMessage) {
    importAnswer = PlacementImportAnswer{kData + "/fixtures/placement-aligned-report.txt",
                                         PlacementUnits::Millimetres};
    window->findChild<QAction*>(QStringLiteral("PlacementFile1"))->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].second,
              "Placed 2 rows. 1 reference in the file not in the list: U1. 1 row without a "
              "placement: X9. 1 row holds several references and got nothing.");
    const CellTable& table = window->Table();
    EXPECT_EQ(window->LastCol(), 6);
    EXPECT_EQ(table.Cell(2, 1), "25.4");
    EXPECT_EQ(table.Cell(5, 1), "top");
    EXPECT_EQ(table.Cell(4, 2), "180");
    EXPECT_EQ(table.Cell(2, 4), "");
    EXPECT_EQ(IniValue("FileDir"), QFile::encodeName(kData + "/fixtures").toStdString());
}

// The units question can read a file that does not say its unit in inches;
// a file without parts (EAGLE's empty side) changes nothing and says so.
TEST_F(PlacementCommands, ImportReadsAChosenUnitAndAnEmptySideChangesNothing) {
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
    importAnswer = PlacementImportAnswer{empty};
    window->findChild<QAction*>(QStringLiteral("PlacementFile1"))->trigger();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].second, "No placements in " + empty +
                                      ": a board side with no parts; the table is unchanged.");
    EXPECT_EQ(window->LastCol(), lastCol);
}

// A board's top and bottom files fill one block of four columns; a part in
// both is reported and keeps its first placement; undo and redo take the
// second file back and forth, block and all.
TEST_F(PlacementCommands, TopAndBottomFilesFillOneBlockAndUndoTakesTheSecondBack) {
    const char* header = "Designator,Mid X,Mid Y,Layer,Rotation\r\n";
    WriteFile(Path("top.csv"), std::string(header) + "C1,1mm,2mm,T,0\r\n");
    WriteFile(Path("bottom.csv"), std::string(header) + "R1,3mm,4mm,B,90\r\nC1,9mm,9mm,B,0\r\n");
    const auto import = [&](const char* name) {
        importAnswer = PlacementImportAnswer{Path(name), PlacementUnits::Millimetres};
        window->findChild<QAction*>(QStringLiteral("PlacementFile1"))->trigger();
    };
    import("top.csv");
    const std::string afterTop = TableState(window->Table());
    import("bottom.csv");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].second.contains(
        QStringLiteral("1 reference placed twice, the first placement kept: C1.")))
        << messages[1].second.toStdString();
    const CellTable& table = window->Table();
    EXPECT_EQ(RowCells(table, 1), (std::vector<std::string>{"C1", "100n", "1", "2", "0", "top"}));
    EXPECT_EQ(RowCells(table, 2),
              (std::vector<std::string>{"R1", "10k", "3", "4", "90", "bottom"}));
    EXPECT_EQ(table.PlacementCol(), 2);
    EXPECT_EQ(window->LastCol(), 6);
    const std::string afterBottom = TableState(table);

    window->findChild<QAction*>(QStringLiteral("Undo1"))->trigger();
    EXPECT_EQ(TableState(window->Table()), afterTop);
    EXPECT_EQ(window->Table().PlacementCol(), 2);
    window->findChild<QAction*>(QStringLiteral("Redo1"))->trigger();
    EXPECT_EQ(TableState(window->Table()), afterBottom);
}

TEST_F(PlacementCommands, ARefusedImportChangesNothingAndACancelDoesNothing) {
    window->PlacementFile1Click();  // cancelled
    EXPECT_TRUE(messages.empty());
    importAnswer =
        PlacementImportAnswer{kData + "/fixtures/placement-no-columns.csv", PlacementUnits::AsIs};
    window->PlacementFile1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].second,
              "Not a placement file: " + kData + "/fixtures/placement-no-columns.csv");
    EXPECT_EQ(window->LastCol(), 2);
    EXPECT_EQ(window->Table().Cell(2, 1), "");
}

TEST_F(PlacementCommands, CheckShowsTheReportWithoutChangingTheTable) {
    checkAnswer = {kData + "/fixtures/placement-ranges.pos",
                   kData + "/fixtures/placement-ranges-bottom.csv"};
    window->findChild<QAction*>(QStringLiteral("CheckPlacement1"))->trigger();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(
        reports[0].startsWith("Checked 3 references of the list against 18 placements in 2 files.\n"
                              "In the list but in no placement file (1): X9\n"))
        << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains("Twice in the list (2): C1 R1\n"));
    EXPECT_EQ(window->LastCol(), 2);
    EXPECT_EQ(window->Table().Cell(2, 1), "");
}

}  // namespace
}  // namespace tallovar::testing
