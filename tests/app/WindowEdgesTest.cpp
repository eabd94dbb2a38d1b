// What a new user runs into at the edges of the window: the recovery file,
// window bounds from a damaged or stale settings file, column widths, long
// message boxes, help without a viewer, the file dialogs' own settings, the
// toolbar in a narrow window and rows taller than the view.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "WindowFixture.h"
#include "app/dialogs/FileDialogs.h"
#include "app/grid/GridMetrics.h"
#include "app/grid/StringGrid.h"
#include "app/window/RecoveryFile.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"
#include "app/window/WindowBounds.h"
#include "core/table/CellTable.h"
#include "tests/support/Files.h"

namespace tallovar::testing {
namespace {

// Adds nothing to WindowFixture; it groups the edge-case tests that need a window.
class Edges : public WindowFixture {};

// ---- The recovery file -----------------------------------------------------------

TEST_F(Edges, TheTableOpenAtCloseComesBackAsOneUndoableStep) {
    {
        // The first window lives in its own scope, so it is gone before the second one is made.
        auto window = CreateWindow();
        Activate(*window);
        window->ToolBar1->SortIndex1->SetValue(1);
        QGuiApplication::clipboard()->setText(QStringLiteral("R1\t10k\r\nC1\t100n\r\n"));
        window->Paste1Click();
        QTest::keyClick(window->StringGrid1, Qt::Key_X, Qt::ControlModifier);  // closes at once
        EXPECT_FALSE(window->isVisible());
    }
    // The file holds exactly the pasted data rows, with CRLF line ends.
    EXPECT_EQ(ReadFile(RecoveryFile()), "R1\t10k\r\nC1\t100n\r\n");

    auto window = CreateWindow();
    Activate(*window);
    // A new window starts empty; the recovery file is read only on request.
    EXPECT_EQ(window->Table().Cell(0, 1), "");  // the empty table at start-up stays
    Item(*window, "Recover1")->trigger();
    // 3 rows: row 0 plus the 2 recovered rows, so Cell(1, 2) is the second row's value.
    EXPECT_EQ(window->Table().RowCount(), 3);
    EXPECT_EQ(window->Table().Cell(1, 2), "100n");
    // A single undo brings back the empty table, so the recovery is exactly one step.
    window->Undo1Click();
    EXPECT_EQ(window->Table().Cell(0, 1), "");
    EXPECT_TRUE(messages.empty());

    // Closing an empty table keeps the file of the last one.
    EXPECT_TRUE(window->close());
    // Closing with an empty table left the previous recovery file unchanged.
    EXPECT_EQ(ReadFile(RecoveryFile()), "R1\t10k\r\nC1\t100n\r\n");
}

// A regular file sits where the test expects the recovery folder, so that folder cannot be made.
// The close must still succeed, with no message shown and the settings file written.
TEST_F(Edges, ARecoveryFileThatCannotBeWrittenNeverStopsTheClose) {
    QDir().mkpath(Path("data/PlixSoft"));
    WriteFile(Path("data/PlixSoft/Tallovar"), "a file where the folder should be");
    auto window = CreateWindow();
    Activate(*window);
    window->Table().SetCell(0, 1, "R1");
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(IniExists());
}

// XDG_DATA_HOME wins, and HOME/.local/share is the fallback, as in the /d and /h cases. Both
// variables are saved first; isNull tells an unset one from an empty one, so each is restored only
// if it was set.
TEST(RecoveryFile, LivesInTheUsersDataFolder) {
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    setenv("XDG_DATA_HOME", "/d", 1);
    EXPECT_EQ(RecoveryFileName(), "/d/PlixSoft/Tallovar/Recovery.tab");
    // An empty XDG_DATA_HOME is treated like an unset one.
    setenv("XDG_DATA_HOME", "", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(RecoveryFileName(), "/h/.local/share/PlixSoft/Tallovar/Recovery.tab");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // With neither variable set, no path is returned at all.
    EXPECT_EQ(RecoveryFileName(), "");
    if (!home.isNull()) setenv("HOME", home.constData(), 1);
    if (!data.isNull()) setenv("XDG_DATA_HOME", data.constData(), 1);
}

// A parts list can be confidential: the recovery file is the user's alone,
// whatever was there before, and a FIFO or a link put in its place is left
// as it is (writing to a FIFO would hold the close up).
struct PrivacyCase {
    const char* name;
    // Sets up the folder and the file before the write; it may create neither of them.
    std::function<void(const std::string& folder, const std::string& file)> before;
    // The result WriteRecoveryFile must return for this case.
    bool written;
};

const PrivacyCase kPrivacyCases[] = {
    {"NothingThereYet", [](const std::string&, const std::string&) {}, true},
    {"FolderAndFileOpenToAll",
     [](const std::string& folder, const std::string& file) {
         std::filesystem::create_directories(folder);
         ::chmod(folder.c_str(), 0755);
         WriteBytes(file, "old\r\n");
         ::chmod(file.c_str(), 0644);
     },
     true},
    {"FifoInItsPlace",
     [](const std::string& folder, const std::string& file) {
         std::filesystem::create_directories(folder);
         ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
     },
     false},
    {"LinkInItsPlace",
     [](const std::string& folder, const std::string& file) {
         std::filesystem::create_directories(folder);
         WriteBytes(folder + "/elsewhere.tab", "elsewhere\r\n");
         // The link target is relative, so it resolves to elsewhere.tab in the same folder.
         std::filesystem::create_symlink("elsewhere.tab", file);
     },
     false},
};

class RecoveryFilePrivacy : public ::testing::TestWithParam<PrivacyCase> {};

TEST_P(RecoveryFilePrivacy, OnlyTheUserMayReadIt) {
    // A fresh folder for each case, so no case sees another case's files.
    const TempFolder data;
    const std::string folder = data / "PlixSoft/Tallovar";
    const std::string file = folder + "/Recovery.tab";
    GetParam().before(folder, file);
    // One column and two rows: only row 1 is written, so the file reads "R1\r\n".
    CellTable table(1, 2);  // one data row
    table.SetCell(0, 1, "R1");
    EXPECT_EQ(WriteRecoveryFile(table, file), GetParam().written);
    struct stat info {};
    // lstat looks at a link itself, not at what it points to.
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    if (GetParam().written) {
        EXPECT_EQ(Content(file), "R1\r\n");
        // Masking with 07777 keeps the permission bits and the setuid, setgid and sticky bits, and
        // drops the file type.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    } else {
        EXPECT_FALSE(S_ISREG(info.st_mode));
        // Nothing was created beside what the case put there.
        EXPECT_EQ(Listing(folder, ""), GetParam().name == std::string("LinkInItsPlace")
                                           ? "Recovery.tab elsewhere.tab"
                                           : "Recovery.tab");
        if (S_ISLNK(info.st_mode)) {
            // The link's target keeps its own content untouched.
            EXPECT_EQ(Content(folder + "/elsewhere.tab"), "elsewhere\r\n");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecoveryFilePrivacy, ::testing::ValuesIn(kPrivacyCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Window bounds ------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    QRect bounds;
    QRect expected;
};

// The primary screen is 1920 × 1040 at the origin and the second screen is 1280 × 1000 to its
// right. Off-screen bounds are centred on the primary: an 800 × 600 window lands at ((1920 − 800)
// / 2, (1040 − 600) / 2) = (560, 220). At x −700, 100 pixels stay in sight and the bounds are
// kept; at −750 only 50 do, and the window is centred.
TEST(WindowPlacement, BoundsComeOntoAScreenAtMostItsSize) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1000)};
    const PlaceCase cases[] = {
        {"inside the primary screen", QRect(252, 134, 856, 513), QRect(252, 134, 856, 513)},
        {"mostly on the second screen", QRect(2000, 100, 800, 600), QRect(2000, 100, 800, 600)},
        {"on a screen unplugged since", QRect(3500, 200, 800, 600), QRect(560, 220, 800, 600)},
        {"title bar above every screen", QRect(100, -600, 800, 620), QRect(560, 210, 800, 620)},
        {"just enough in sight stays", QRect(-700, 500, 800, 600), QRect(-700, 500, 800, 600)},
        {"too little in sight", QRect(-750, 500, 800, 600), QRect(560, 220, 800, 600)},
        {"larger than the screen", QRect(0, 0, 2147483647, 2147483647), QRect(0, 0, 1920, 1040)},
        {"larger than the second screen", QRect(2000, 100, 1500, 1200), QRect(1920, 0, 1280, 1000)},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(PlaceOnScreens(c.bounds, screens), c.expected) << c.name;
}

TEST_F(Edges, StoredBoundsAreBroughtOnScreenAndTheMaximisedStateComesBack) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDir().mkpath(QFileInfo(IniFile()).path());
    // A width and height of the largest int test the cap; frameGeometry includes the frame, which
    // must fit too.
    WriteFile(IniFile(), "[]\r\nWidth=2147483647\r\nHeight=2147483647\r\nTop=0\r\nLeft=0\r\n");
    {
        auto window = CreateWindow();
        EXPECT_LE(window->frameGeometry().width(), area.width());
        EXPECT_LE(window->frameGeometry().height(), area.height());
    }
    // Bounds far off every screen are centred on the available area.
    WriteFile(IniFile(), "[]\r\nWidth=400\r\nHeight=300\r\nTop=5000\r\nLeft=-9000\r\n");
    {
        auto window = CreateWindow();
        EXPECT_TRUE(area.intersects(window->frameGeometry()));
        EXPECT_EQ(window->frameGeometry().center(), area.center());
    }
    WriteFile(IniFile(), "[]\r\nWidth=400\r\nHeight=300\r\nTop=40\r\nLeft=30\r\nMaximized=1\r\n");
    {
        auto window = CreateWindow();
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
        Activate(*window);
        EXPECT_TRUE(window->close());
    }
    // On close the maximised flag is stored, but Width and Left keep the normal bounds of 400 and
    // 30, not the maximised size.
    EXPECT_EQ(IniValue("Maximized"), "1");
    // The bounds it returns to are those it had before.
    EXPECT_EQ(IniValue("Width"), "400");
    EXPECT_EQ(IniValue("Left"), "30");
}

// ---- Column widths ----------------------------------------------------------------

TEST_F(Edges, ColumnsKeepAMinimumWidthFitTheirTextAndReset) {
    auto window = CreateWindow();
    Activate(*window);
    TStringGrid& grid = *window->StringGrid1;
    CellTable& table = window->Table();
    // Dragging a section down to 0 is clamped in the table to kMinColWidth.
    grid.horizontalHeader()->resizeSection(1, 0);  // dragged as far as it goes
    EXPECT_EQ(table.ColWidth(1), CellTable::kMinColWidth);

    table.SetCell(2, 3, "a rather long value in one cell");
    grid.TableChanged();
    // The signal is emitted directly, as a double click on the section's handle would do. The
    // column fits its longest text in the grid's font.
    emit grid.horizontalHeader()->sectionHandleDoubleClicked(2);
    const int fitted = table.ColWidth(2);
    EXPECT_GE(fitted,
              QFontMetrics(grid.font()).horizontalAdvance("a rather long value in one cell"));
    EXPECT_EQ(grid.columnWidth(2), SectionSize(fitted));

    // The reset action is attached to the header itself, not only to the View menu.
    EXPECT_TRUE(grid.horizontalHeader()->actions().contains(Item(*window, "ResetColumnWidths1")));
    Item(*window, "ResetColumnWidths1")->trigger();
    for (int c = 0; c < table.ColCount(); ++c)
        EXPECT_EQ(table.ColWidth(c), CellTable::kDefaultColWidth) << c;
    EXPECT_EQ(grid.columnWidth(2), SectionSize(CellTable::kDefaultColWidth));
}

// ---- Message boxes --------------------------------------------------------------------

QString NotFoundText(int count) {
    // Each reference adds a space and a 6-digit number, " R100000" to " R199999", so 100000 of
    // them make about 800 000 characters.
    QString text = QStringLiteral("Some items in the file were not found: ");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" R%1").arg(100000 + i);
    return text;
}

TEST_F(Edges, MessageBoxesAreCentredOnTheWindowAndLongOnesScroll) {
    auto window = CreateWindow();
    window->move(40, 60);
    Activate(*window);
    for (const int count : {3, 100000}) {
        const QString text = NotFoundText(count);
        const std::unique_ptr<QDialog> box =
            MessageBoxFor(MessageKind::Message, text, window.get());
        box->show();
        QCoreApplication::processEvents();
        // A distance of up to 2 pixels between centres allows for rounding when the sizes are odd.
        const QPoint offset = box->frameGeometry().center() - window->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << count;
        const auto* view = box->findChild<QListView*>(QStringLiteral("MessageText"));
        // Short text is the message box's own text; long text goes into a list view named
        // MessageText instead.
        if (count == 3) {
            EXPECT_EQ(view, nullptr);
            EXPECT_EQ(static_cast<QMessageBox*>(box.get())->text(), text);
        } else {
            ASSERT_NE(view, nullptr);
            // The same words, broken into lines of the box's width.
            const auto* model = qobject_cast<QStringListModel*>(view->model());
            ASSERT_NE(model, nullptr);
            // Joining the lines and splitting on spaces compares only the words. Breaks may fall
            // between any two words, but no word may be lost, altered or moved.
            const QString shown = model->stringList().join(QLatin1Char(' '));
            EXPECT_EQ(shown.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                      text.split(QLatin1Char(' '), Qt::SkipEmptyParts));
            EXPECT_LE(box->height(), 420);
            EXPECT_LE(box->width(), 640);
        }
        box->close();
    }
}

// ---- Help and About ---------------------------------------------------------------------

TEST_F(Edges, HelpWithoutAViewerShowsTheDocumentItselfAndAboutTellsTheSettingsFile) {
    QDir().mkpath(Path("program"));
    WriteFile(Path("program/Tallovar_README.txt"), "Tallovar turns a parts list into a BOM.\n");
    // The README is looked for in the folder of the given program path.
    auto window = CreateWindow(Path("program/tallovar"));
    Activate(*window);
    Item(*window, "README1")->trigger();
    QWidget* shown = nullptr;
    // Picks the visible top-level window named DocumentWindow; if there are several, the last one
    // wins.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "DocumentWindow" && widget->isVisible()) shown = widget;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<QPlainTextEdit*>()->toPlainText(),
              "Tallovar turns a parts list into a BOM.\n");
    shown->close();

    Item(*window, "License1")->trigger();  // not there: the error box says so
    ASSERT_EQ(messages.size(), 1u);
    // The error names the full path it tried, in the program's folder.
    EXPECT_EQ(messages[0].second, "Cannot open file " + Path("program/license.txt") + ".");

    messages.clear();
    auto versioned = CreateWindow();
    Item(*versioned, "About1")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].second.startsWith("Tallovar 1.3.0.0\n"))
        << messages[0].second.toStdString();
    EXPECT_TRUE(messages[0].second.contains("MIT License"));
    // The About text ends with the path of the settings file in use.
    EXPECT_TRUE(messages[0].second.endsWith("Settings file: " + IniFile()));
}

// ---- The file dialogs keep no settings file of their own ------------------------------

TEST_F(Edges, AFileDialogLeavesNoToolkitSettingsFileBehind) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Removed first, so a file found afterwards can only come from the dialog.
    QFile::remove(config + "/QtProject.conf");
    // Must come before any dialog is made, because the dialog writes its state while it is in use.
    KeepFileDialogStateInMemory();
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDirectory(Path(""));
    }  // writes what it remembers as it goes
    EXPECT_FALSE(QFile::exists(config + "/QtProject.conf"));
}

// ---- The toolbar in a narrow window ------------------------------------------------------

TEST_F(Edges, ANarrowToolbarNeverStartsOrEndsARowWithADividerNorCutsABox) {
    auto window = CreateWindow();
    Activate(*window);
    TToolBar* bar = window->ToolBar1;
    const QList<QWidget*> dividers = {bar->findChild<QWidget*>("ToolButton8"),
                                      bar->findChild<QWidget*>("ToolButton7")};
    // Sweeps 169 widths from 60 to 900 in steps of 5.
    for (int width = 60; width <= 900; width += 5) {
        window->resize(width, 400);
        QCoreApplication::processEvents();
        for (const QWidget* divider : dividers) {
            // A zero-width divider counts as hidden at this width and is skipped.
            if (divider->width() == 0) continue;
            // A shown divider has a neighbour on its row on either side.
            bool left = false;
            bool right = false;
            // Direct children only, so a spin box's inner parts do not count as neighbours.
            for (const QWidget* other : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == divider || other->width() == 0 || !other->isVisible()) continue;
                // Only widgets on the divider's row, judged by equal centre y, count as
                // neighbours.
                if (other->geometry().center().y() != divider->geometry().center().y()) continue;
                left |= other->x() < divider->x();
                right |= other->x() > divider->x();
            }
            EXPECT_TRUE(left && right) << divider->objectName().toStdString() << " at " << width;
        }
        // Each spin box's right edge must lie inside the bar, so no box is cut off.
        for (const TSpinEdit* spin : {bar->CompRefSpin1, bar->SortIndex1, bar->SkipIndex1})
            EXPECT_LE(spin->geometry().right(), bar->width() - 1)
                << spin->objectName().toStdString() << " at " << width;
    }
}

// ---- Rows taller than the view ---------------------------------------------------------

TEST_F(Edges, ARowTallerThanTheViewScrollsByPixelsAndKeysStillMoveByCells) {
    auto window = CreateWindow();
    Activate(*window);
    window->resize(700, 400);
    std::string refs;
    // Builds about 120 references, "C1 C2 … C120 ", in one cell, enough to make its row taller
    // than a 400-pixel window.
    for (int i = 1; i <= 120; ++i)
        refs.append("C").append(std::to_string(i)).append(" ");
    CellTable& table = window->Table();
    table.SetCell(1, 1, refs);
    table.SetCell(1, 2, "R1");
    TStringGrid& grid = *window->StringGrid1;
    grid.TableChanged();
    grid.viewport()->repaint();
    QTest::qWait(50);
    const int rowHeight = grid.rowHeight(0);
    // This is a precondition: without a row taller than the view the test proves nothing.
    ASSERT_GT(rowHeight, grid.viewport()->height());
    // Halfway down the row: its middle lines are in sight.
    grid.verticalScrollBar()->setValue(rowHeight / 2);
    EXPECT_EQ(grid.rowViewportPosition(0), -rowHeight / 2);

    table.SetSelection({1, 1, 1, 1});
    grid.TableChanged();
    grid.setFocus();
    // Despite the pixel scrolling, the Down key still moves one whole cell, from row 1 to row 2.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(table.Current(), (GridCoord{1, 2}));
}

}  // namespace
}  // namespace tallovar::testing
