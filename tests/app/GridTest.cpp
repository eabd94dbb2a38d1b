// The grid widget driven by real key and mouse events, headless: the key table,
// editing, the header row, the wrapped reference column and the selection kept
// in the table.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "app/grid/CellTableModel.h"
#include "app/grid/GridDelegate.h"
#include "app/grid/StringGrid.h"
#include "app/grid/WordWrap.h"
#include "core/collate/Collate.h"
#include "core/io/CopyText.h"

using namespace tallovar;

namespace {

// Polls `done` every 10 ms through `QTest::qWait`, which also runs the event loop so the grid can
// react between checks. It checks `done` before each wait, so a condition that is already true
// returns at once. It gives up with false once `waited` reaches `timeoutMs`: with the default 2000
// that is after 200 waits.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 2000) {
    for (int waited = 0; !done(); waited += 10) {
        if (waited >= timeoutMs) return false;
        QTest::qWait(10);
    }
    return true;
}

// The rightmost column of the cell that holds anything but the background.
int InkRight(const QImage& image, const QRect& cell, const QColor& background) {
    // Stays -1 when every pixel of the cell is background. Every row is scanned because the
    // rightmost ink can sit on any text line.
    int right = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixelColor(x, y) != background) right = std::max(right, x);
    return right;
}

// Each test gets a fresh table and a shown, focused grid. The constructor builds that state and
// `SetUp` waits for it, so a failing ASSERT there ends the test before any event is sent.
class GridTest : public testing::Test {
  protected:
    // `grid` is built from `table`, so `table` must stay declared before `grid`: members are
    // constructed in declaration order.
    GridTest() : grid(table) {
        ClearGrid(table);
        // The source reads the `compRef` member at each call, so a test can change `compRef` and
        // see the effect at the next paint without calling `TableChanged`.
        grid.SetCompRefIndexSource([this] { return compRef; });
        // Loads the cleared table into the view before the first show.
        grid.TableChanged();
        grid.resize(700, 500);
        grid.show();
        grid.activateWindow();
        grid.setFocus();
    }

    void SetUp() override {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        ASSERT_TRUE(WaitFor([this] { return grid.hasFocus(); }));
    }

    QWidget* Focus() {
        // Key events go to whichever widget holds focus: the cell editor while it is open,
        // otherwise the grid. The grid is the fallback when nothing has focus.
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : &grid;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Focus(), key, modifiers);
    }
    // Each character as a key of its own, those beyond ASCII included.
    void Type(const QString& text) {
        for (const QChar c : text) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                // `Key_unknown` with the character as event text lets characters that have no
                // `Qt::Key`, such as é or µ, arrive by their text alone. `sendEvent` delivers each
                // press and release before it returns.
                QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(Focus(), &event);
            }
        }
    }
    [[nodiscard]] QLineEdit* Editor() {
        // Relies on the open editor holding focus. It returns null when the grid reports no
        // editor, or when the focus is not a `QLineEdit`.
        return grid.IsEditorOpen() ? qobject_cast<QLineEdit*>(QApplication::focusWidget())
                                   : nullptr;
    }
    [[nodiscard]] QRect CellRect(int col, int row) const {
        // Tests use table rows, where row 0 is the header row, while model rows start at the first
        // data row. So table cell (2, 5) maps to model index (row 4, column 2); columns map
        // unchanged.
        return grid.visualRect(grid.Model()->index(row - 1, col));
    }
    void Click(int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, CellRect(col, row).center());
    }
    void Select(const GridRect& block) {
        // The selection is held by the table, so it is written there first. `TableChanged` then
        // makes the view pick it up.
        table.SetSelection(block);
        grid.TableChanged();
    }
    // Lets the grid paint and apply the row growth it measured.
    void Paint() {
        // `repaint` paints at once. The short wait then lets the grid apply the row growth it
        // measured while painting, so tests call this before reading row heights.
        grid.viewport()->repaint();
        QTest::qWait(20);
    }
    [[nodiscard]] int WrappedHeight(const QString& text, int width) const {
        // The grid's font writes a text as wide as its characters' advances.
        const QFontMetricsF metrics(grid.font());
        // Wraps the text the way the reference column is expected to, with each piece's advance
        // rounded up to whole pixels. The height is the line count times the font's line height:
        // for example, three lines at a 16 px line height give 48.
        const auto lines = WrapWords(text, width, [&metrics](QStringView piece) {
            return static_cast<int>(std::ceil(metrics.horizontalAdvance(piece.toString())));
        });
        return static_cast<int>(lines.size()) * QFontMetrics(grid.font()).height();
    }

    // Default 0 puts the wrapped reference column at model column 1.
    int compRef = 0;
    CellTable table;
    TStringGrid grid;
};

// ---- the key table ----

struct WidgetKeyCase {
    // Each case gives a starting state, one key with its modifiers, and the state and table
    // selection expected afterwards.
    std::string name;
    int before;  // 0: editing off, editor closed; 1: editing on, closed; 2: editor open
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool editingOn;
    bool editorOpen;
    // The whole table selection expected after the key, as a `GridRect`.
    GridRect selection;
};

class GridKeyTable : public GridTest, public testing::WithParamInterface<WidgetKeyCase> {};

TEST_P(GridKeyTable, GivesTheStateAndSelection) {
    const WidgetKeyCase& c = GetParam();
    // Cell (2, 5) holds "abc" in every case. The final check that it still holds "abc" shows that
    // no key in the table changes the text.
    table.SetCell(2, 5, "abc");
    Select({2, 5, 2, 5});
    // State 1 only switches editing on; state 2 opens the editor with Return from the off state.
    if (c.before == 1) grid.SetEditingOn(true);
    if (c.before == 2) {
        Key(Qt::Key_Return);
        ASSERT_NE(Editor(), nullptr);
    }
    Key(c.key, c.modifiers);
    EXPECT_EQ(grid.EditingOn(), c.editingOn);
    EXPECT_EQ(grid.IsEditorOpen(), c.editorOpen);
    EXPECT_EQ(table.Selection(), c.selection);
    EXPECT_EQ(table.Cell(2, 5), "abc");
}

// `GridRect` reads {left column, top row, right column, bottom row} in table rows. `kFirst` is
// column 0 of the first data row, and `kHeader` is column 0 of the header row.
const GridRect kCell{2, 5, 2, 5};
const GridRect kFirst{0, 1, 0, 1};
const GridRect kHeader{0, 0, 0, 0};

// With editing off, Return, keypad Enter and F2 switch editing on and open the editor on the
// selected cell, while Escape only switches editing on. With editing on, each listed key switches
// it off and moves to `kFirst`. With the editor open, Return and Ctrl+Return end editing on the
// header cell, Escape ends it on `kFirst`, and F2 keeps the editor open while the selection reads
// `kHeader`.
INSTANTIATE_TEST_SUITE_P(
    Grid, GridKeyTable,
    testing::Values(
        WidgetKeyCase{"OffEnter", 0, Qt::Key_Return, Qt::NoModifier, true, true, kCell},
        WidgetKeyCase{"OffKeypadEnter", 0, Qt::Key_Enter, Qt::KeypadModifier, true, true, kCell},
        WidgetKeyCase{"OffF2", 0, Qt::Key_F2, Qt::NoModifier, true, true, kCell},
        WidgetKeyCase{"OffEscape", 0, Qt::Key_Escape, Qt::NoModifier, true, false, kCell},
        WidgetKeyCase{"OnEnter", 1, Qt::Key_Return, Qt::NoModifier, false, false, kFirst},
        WidgetKeyCase{"OnF2", 1, Qt::Key_F2, Qt::NoModifier, false, false, kFirst},
        WidgetKeyCase{"OnCtrlF2", 1, Qt::Key_F2, Qt::ControlModifier, false, false, kFirst},
        WidgetKeyCase{"OnEscape", 1, Qt::Key_Escape, Qt::NoModifier, false, false, kFirst},
        WidgetKeyCase{"OpenEnter", 2, Qt::Key_Return, Qt::NoModifier, false, false, kHeader},
        WidgetKeyCase{"OpenCtrlEnter", 2, Qt::Key_Return, Qt::ControlModifier, false, false,
                      kHeader},
        WidgetKeyCase{"OpenEscape", 2, Qt::Key_Escape, Qt::NoModifier, false, false, kFirst},
        WidgetKeyCase{"OpenF2", 2, Qt::Key_F2, Qt::NoModifier, false, true, kHeader}),
    [](const testing::TestParamInfo<WidgetKeyCase>& param) { return param.param.name; });

// Return opens the editor with the whole text selected. F2 then drops the selection and puts the
// caret at position 3, the length of "abc".
TEST_F(GridTest, EnterSelectsTheTextF2PutsTheCaretAfterIt) {
    table.SetCell(2, 5, "abc");
    Select({2, 5, 2, 5});
    Key(Qt::Key_Return);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), "abc");
    EXPECT_EQ(Editor()->selectedText(), "abc");
    Key(Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_FALSE(Editor()->hasSelectedText());
    EXPECT_EQ(Editor()->cursorPosition(), 3);

    Key(Qt::Key_Escape);  // editing on again, editor closed
    Key(Qt::Key_Escape);  // editing off
    ASSERT_FALSE(grid.EditingOn());
    // Reselects the cell because the Escapes can move the selection to `kFirst`. This checks that
    // F2 from the off state opens the editor with the caret at the end rather than with the text
    // selected.
    Select({2, 5, 2, 5});
    Key(Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_FALSE(Editor()->hasSelectedText());
    EXPECT_EQ(Editor()->cursorPosition(), 3);
}

TEST_F(GridTest, EnterFromTheHeaderCellOpensTheEditorInRowOne) {
    // Return on the header cell moves to row 1 first and opens the editor there, with the first
    // row's text selected.
    table.SetCell(0, 1, "first");
    Select({0, 0, 0, 0});
    Key(Qt::Key_Return);
    EXPECT_EQ(table.Selection(), kFirst);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->selectedText(), "first");
}

TEST_F(GridTest, F2FromTheHeaderCellMovesToRowOneWithoutEditor) {
    // Unlike Return, F2 on the header cell moves to row 1 with editing on but opens no editor.
    Select({0, 0, 0, 0});
    Key(Qt::Key_F2);
    EXPECT_TRUE(grid.EditingOn());
    EXPECT_FALSE(grid.IsEditorOpen());
    EXPECT_EQ(table.Selection(), kFirst);
}

TEST_F(GridTest, SecondEnterSwitchesEditingOnWithoutOpeningTheEditor) {
    grid.SetEditingOn(true);
    // From editing on, Return switches editing off and moves to `kFirst`. A Return right after
    // that only switches editing back on.
    Key(Qt::Key_Return);
    ASSERT_FALSE(grid.EditingOn());
    Key(Qt::Key_Return);
    EXPECT_TRUE(grid.EditingOn());
    EXPECT_FALSE(grid.IsEditorOpen());
}

// ---- editing ----

TEST_F(GridTest, TypingThenEnterWritesTheCellAndLeavesTheHeaderCellSelected) {
    // Return from the off state opens the editor on cell (1, 3).
    Select({1, 3, 1, 3});
    Key(Qt::Key_Return);
    Type("xy");
    // Every change is in the table at once.
    EXPECT_EQ(table.Cell(1, 3), "xy");
    Type("z");
    Key(Qt::Key_Return);
    EXPECT_EQ(table.Cell(1, 3), "xyz");
    EXPECT_FALSE(grid.EditingOn());
    EXPECT_FALSE(grid.IsEditorOpen());
    EXPECT_EQ(table.Selection(), kHeader);
    // A single selected cell copies every data row.
    const std::optional<std::string> copied = CopyText(table);
    ASSERT_TRUE(copied.has_value());
    // Each copied line holds every column, joined by `ColCount - 1` tabs and ended by CRLF, for
    // data rows 1 to `RowCount - 1` only. Row 3 puts "xyz" after its first tab, in column 1, and
    // then `tabs - 1` more tabs follow.
    const auto tabs = static_cast<std::size_t>(table.ColCount() - 1);
    std::string expected;
    for (int r = 1; r < table.RowCount(); ++r) {
        if (r == 3) {
            expected.append("\txyz").append(tabs - 1, '\t');
        } else {
            expected.append(tabs, '\t');
        }
        expected.append("\r\n");
    }
    EXPECT_EQ(*copied, expected);
}

TEST_F(GridTest, TypingThenEscapeKeepsTheText) {
    table.SetCell(0, 2, "old");
    Select({0, 2, 0, 2});
    Key(Qt::Key_Return);
    // Each keystroke is already written into the table, so the later Escape has nothing to undo.
    Type("new");
    Key(Qt::Key_Escape);
    EXPECT_EQ(table.Cell(0, 2), "new");
    EXPECT_FALSE(grid.IsEditorOpen());
    EXPECT_EQ(table.Selection(), kFirst);
}

TEST_F(GridTest, DoubleClickSwitchesEditingOnAndTypingReplacesTheText) {
    table.SetCell(4, 6, "old text");
    // Makes the view show the new text before the clicks.
    grid.TableChanged();
    // As the platform delivers it: press, release, double-click, release.
    const QPoint at = CellRect(4, 6).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The double-click switches editing on but leaves the editor closed. The first typed character
    // then opens the editor and replaces the old text, both in the editor and in the table.
    EXPECT_TRUE(grid.EditingOn());
    EXPECT_FALSE(grid.IsEditorOpen());
    EXPECT_EQ(table.Selection(), (GridRect{4, 6, 4, 6}));
    Type("q");
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), "q");
    EXPECT_EQ(table.Cell(4, 6), "q");
}

TEST_F(GridTest, TypingWhileEditingIsOffChangesNothing) {
    table.SetCell(1, 1, "keep");
    Select({1, 1, 1, 1});
    // With editing off, typed characters and Backspace reach no editor and leave the cell
    // unchanged.
    Type("zz");
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(grid.IsEditorOpen());
    EXPECT_EQ(table.Cell(1, 1), "keep");
}

TEST_F(GridTest, BackspaceOpensTheEditorAndEmptiesTheCell) {
    table.SetCell(1, 1, "gone");
    Select({1, 1, 1, 1});
    grid.SetEditingOn(true);
    // With editing on, Backspace opens the editor and empties the cell in the table at once.
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(grid.IsEditorOpen());
    EXPECT_EQ(table.Cell(1, 1), "");
}

TEST_F(GridTest, ClickOnTheCurrentCellOpensTheEditorAndAMoveClosesIt) {
    table.SetCell(2, 2, "cell");
    Click(2, 2);
    EXPECT_FALSE(grid.IsEditorOpen());  // editing is off
    grid.SetEditingOn(true);
    // The first click only makes (3, 2) the current cell. Clicking it again, while editing is on,
    // opens the editor.
    Click(3, 2);
    EXPECT_FALSE(grid.IsEditorOpen());  // not the current cell
    Click(3, 2);
    ASSERT_TRUE(grid.IsEditorOpen());
    Type("new");
    // An arrow key closes the editor with its text kept and moves one row down, while editing
    // stays on.
    Key(Qt::Key_Down);
    EXPECT_FALSE(grid.IsEditorOpen());
    EXPECT_EQ(table.Cell(3, 2), "new");
    EXPECT_EQ(table.Selection(), (GridRect{3, 3, 3, 3}));
    EXPECT_TRUE(grid.EditingOn());
}

TEST_F(GridTest, EditedTextKeepsItsLocaleBytes) {
    Select({0, 1, 0, 1});
    Key(Qt::Key_Return);
    // Non-ASCII characters go in one by one through `Type`.
    Type(QString::fromUtf8("R\u00e9f & \u00b5"));
    Key(Qt::Key_Return);
    // The table keeps UTF-8 bytes. The literal is split because a `\x` escape takes every hex
    // digit that follows it, so `\xa9f` would be read as a single escape.
    EXPECT_EQ(table.Cell(0, 1),
              "R\xc3\xa9"
              "f & \xc2\xb5");
}

TEST_F(GridTest, TableChangedClosesTheEditorWithItsTextKept) {
    Select({1, 1, 1, 1});
    Key(Qt::Key_Return);
    Type("typed");
    // A change made outside the grid, followed by `TableChanged`, closes the open editor. The
    // typed text is kept, and focus returns to the grid itself.
    table.SetCell(5, 5, "from a command");
    grid.TableChanged();
    EXPECT_FALSE(grid.IsEditorOpen());
    EXPECT_EQ(table.Cell(1, 1), "typed");
    EXPECT_TRUE(grid.hasFocus());
    // The grid does not reopen it by itself.
    Key(Qt::Key_Right);
    EXPECT_FALSE(grid.IsEditorOpen());
}

TEST_F(GridTest, TabMovesBetweenCellsAlsoOutOfTheEditor) {
    Select({28, 1, 28, 1});
    // Tab moves one column right. From the last column, 29, it wraps to column 0 of the next row,
    // and Backtab steps back across that wrap. Focus stays on the grid instead of moving to
    // another widget.
    Key(Qt::Key_Tab);
    EXPECT_EQ(table.Selection(), (GridRect{29, 1, 29, 1}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(table.Selection(), (GridRect{0, 2, 0, 2}));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(table.Selection(), (GridRect{29, 1, 29, 1}));
    EXPECT_TRUE(grid.hasFocus());

    Key(Qt::Key_Return);
    ASSERT_TRUE(grid.IsEditorOpen());
    Type("t");
    // Inside the editor, Tab writes the text, closes the editor and wraps the selection the same
    // way.
    Key(Qt::Key_Tab);
    EXPECT_FALSE(grid.IsEditorOpen());
    EXPECT_EQ(table.Cell(29, 1), "t");
    EXPECT_EQ(table.Selection(), (GridRect{0, 2, 0, 2}));
}

TEST_F(GridTest, OwnMovesLeaveTheHeaderRow) {
    // Every arrow key used here from the header row lands in data row 1, Up included, so the
    // grid's own moves never stay in row 0.
    Select({3, 0, 3, 0});
    Key(Qt::Key_Down);
    EXPECT_EQ(table.Selection(), (GridRect{3, 1, 3, 1}));
    Select({3, 0, 3, 0});
    Key(Qt::Key_Up);
    EXPECT_EQ(table.Selection(), (GridRect{3, 1, 3, 1}));
    Select({3, 0, 3, 0});
    Key(Qt::Key_Right);
    EXPECT_EQ(table.Selection(), (GridRect{4, 1, 4, 1}));
}

// ---- header row ----

TEST_F(GridTest, HeaderShowsColumnNumbersWhateverTheHeaderCellsHold) {
    // The first ten columns: the header's length changes with the scroll bar.
    QHeaderView* header = grid.horizontalHeader();
    // Crops the grab to the first ten sections so that both images have the same size whatever the
    // scroll bar does to the header's length.
    const auto headerImage = [header] {
        return header->grab().toImage().copy(0, 0, header->sectionPosition(10), header->height());
    };
    const QImage before = headerImage();
    // A collate moves every header text one column right and empties cell 0.
    const char* const refs[] = {"R1", "R2", "R3", "R4"};
    // Four rows with references in column 0 and values in column 4, as input for `Collate`.
    for (int r = 1; r <= 4; ++r) {
        table.SetCell(0, r, refs[r - 1]);
        table.SetCell(4, r, r % 2 == 0 ? "10k" : "1u");
    }
    // `Collate` gives no value back for this input. Afterwards the header cells differ, but the
    // grabbed header must not change.
    ASSERT_FALSE(Collate(table, ColumnOptions{}).has_value());
    ASSERT_EQ(table.Cell(0, 0), "");
    ASSERT_EQ(table.Cell(1, 0), "0");
    grid.TableChanged();
    Select({0, 1, 0, 1});
    EXPECT_EQ(headerImage(), before);

    // Text in a header-row cell does not show either: the model gives section 3 the label "3".
    table.SetCell(3, 0, "Title");
    grid.TableChanged();
    EXPECT_EQ(headerImage(), before);
    EXPECT_EQ(grid.Model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "3");
}

TEST_F(GridTest, HeaderCellsInTheSelectionAreDrawnSelected) {
    QHeaderView* header = grid.horizontalHeader();
    const QColor highlight = grid.palette().color(QPalette::Active, QPalette::Highlight);
    // Samples a pixel 3 px inside a section's left edge and 4 px above the header's bottom, away
    // from the section borders.
    const auto sectionColor = [&](int section) {
        const QImage image = header->grab().toImage();
        return image.pixelColor(header->sectionViewportPosition(section) + 3, image.height() - 4);
    };
    EXPECT_NE(sectionColor(0), highlight);
    // The header cell alone highlights section 0 only. The view's selection model stays empty
    // because row 0 is not a model row.
    Select({0, 0, 0, 0});
    EXPECT_EQ(sectionColor(0), highlight);
    EXPECT_NE(sectionColor(1), highlight);
    // The view selects nothing in the data rows for it.
    EXPECT_FALSE(grid.selectionModel()->hasSelection());

    // Columns 1 to 2 over rows 0 to 3 highlight sections 1 and 2. In the view, data rows 1 to 3
    // give 3 rows times 2 columns, which is 6 indexes.
    Select({1, 0, 2, 3});
    EXPECT_NE(sectionColor(0), highlight);
    EXPECT_EQ(sectionColor(1), highlight);
    EXPECT_EQ(sectionColor(2), highlight);
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 6);
}

TEST_F(GridTest, ColumnBordersDragInTheHeaderRowBordersDoNot) {
    QHeaderView* header = grid.horizontalHeader();
    // The last pixel of section 1, where a drag resizes the column.
    const int border = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border, y));
    QTest::mouseMove(header->viewport(), QPoint(border - 20, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border - 20, y));
    // Section 1 starts at 65 px: 64 for the cell plus 1 for the grid line. Dragging 20 px left
    // leaves 45, and the table stores 44 without the grid line.
    EXPECT_EQ(table.ColWidth(1), 44);
    EXPECT_EQ(table.Selection(), kFirst);  // no column was selected

    EXPECT_TRUE(grid.verticalHeader()->isHidden());
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

TEST_F(GridTest, SizesComeFromTheTable) {
    table.SetColWidth(2, 100);
    table.SetRowHeight(3, 50);
    table.SetRowHeight(0, 30);
    grid.TableChanged();
    // Each section holds its cell and the grid line after it.
    EXPECT_EQ(grid.columnWidth(2), 101);
    EXPECT_EQ(grid.rowHeight(2), 51);
    EXPECT_EQ(grid.rowHeight(1), 25);
    EXPECT_EQ(grid.horizontalHeader()->height(), 31);
    EXPECT_EQ(CellRect(2, 3).size(), QSize(100, 50));

    ClearGrid(table);
    grid.TableChanged();
    // After `ClearGrid` the rows are back to 25, while column 2 still reads 101.
    EXPECT_EQ(grid.rowHeight(2), 25);
    EXPECT_EQ(grid.columnWidth(2), 101);
}

// ---- the wrapped reference column ----

TEST_F(GridTest, ReferenceColumnWrapsAndItsRowsGrowToFit) {
    // The eight references are too wide for the 64 px reference column.
    const QString refs = "R1 R2 R3 R4 R5 R6 R7 R8";
    table.SetCell(1, 1, refs.toStdString());
    table.SetCell(1, 2, "R9");
    // The same text in column 2 is not wrapped, so its row must keep 24.
    table.SetCell(2, 3, refs.toStdString());  // not the reference column
    grid.TableChanged();
    Paint();
    const int grown = WrappedHeight(refs, 64);
    ASSERT_GT(grown, 24);
    EXPECT_EQ(table.RowHeight(1), grown);
    // Table row 1 is view row 0, and its section adds the 1 px grid line.
    EXPECT_EQ(grid.rowHeight(0), grown + 1);
    EXPECT_EQ(table.RowHeight(2), 24);  // one line fits the default row
    EXPECT_EQ(table.RowHeight(3), 24);

    // Narrower: the row grows further at the next paint.
    grid.horizontalHeader()->resizeSection(1, 31);
    Paint();
    EXPECT_EQ(table.ColWidth(1), 30);
    EXPECT_EQ(table.RowHeight(1), WrappedHeight(refs, 30));
    EXPECT_GT(table.RowHeight(1), grown);

    // Wider: rows never shrink.
    const int narrowHeight = table.RowHeight(1);
    // A wider column would need fewer lines, yet the row keeps its taller height.
    grid.horizontalHeader()->resizeSection(1, 301);
    Paint();
    EXPECT_EQ(table.RowHeight(1), narrowHeight);

    // ClearGrid resets them.
    ClearGrid(table);
    grid.TableChanged();
    Paint();
    EXPECT_EQ(table.RowHeight(1), 24);
    EXPECT_EQ(grid.rowHeight(0), 25);
}

TEST_F(GridTest, ReferenceColumnFollowsCompRefIndexAtThePaint) {
    const std::string refs = "R1 R2 R3 R4 R5 R6 R7 R8";
    table.SetCell(1, 1, refs);
    table.SetCell(3, 2, refs);
    table.SetCell(0, 3, refs);
    grid.TableChanged();
    Paint();
    const int grown = table.RowHeight(1);
    ASSERT_GT(grown, 24);
    EXPECT_EQ(table.RowHeight(2), 24);

    // The reference column is model column `compRef + 1`. With 2 it is column 3, so row 2 grows at
    // this paint while row 1 keeps its height.
    compRef = 2;
    Paint();
    EXPECT_EQ(table.RowHeight(1), grown);  // kept
    EXPECT_EQ(table.RowHeight(2), grown);
    EXPECT_EQ(table.RowHeight(3), 24);

    // With -1 the reference column is column 0, so row 3 grows as well.
    compRef = -1;  // wraps column 0
    Paint();
    EXPECT_EQ(table.RowHeight(3), grown);
}

TEST_F(GridTest, OnlyPaintedRowsAreMeasured) {
    // 5001 rows give data rows 1 to 5000. Only the rows on screen are measured at a paint.
    table.SetRowCount(5001);
    for (int r = 1; r < table.RowCount(); ++r)
        table.SetCell(1, r, "R1 R2 R3 R4 R5 R6 R7 R8");
    grid.TableChanged();
    Paint();
    EXPECT_GT(table.RowHeight(1), 24);
    EXPECT_EQ(table.RowHeight(5000), 24);
    // Scrolling to the bottom paints and grows row 5000. Row 2500 lies between the two screens, is
    // never painted, and stays at 24.
    grid.scrollToBottom();
    Paint();
    EXPECT_GT(table.RowHeight(5000), 24);
    EXPECT_EQ(table.RowHeight(2500), 24);
}

TEST_F(GridTest, RowsStopGrowingAtTheTallestTheViewHolds) {
    QString refs;
    // 80000 references need far more lines than any row can hold.
    for (int i = 0; i < 80000; ++i)
        refs += QStringLiteral("R%1 ").arg(100000 + i);
    table.SetCell(1, 1, refs.toStdString());
    grid.TableChanged();
    Paint();
    // Growth stops at the vertical header's largest section size, minus the 1 px grid line.
    EXPECT_EQ(table.RowHeight(1), grid.verticalHeader()->maximumSectionSize() - 1);
    // And the grid comes to rest: no paint asks for growth again.
    struct PaintCounter : QObject {
        int paints = 0;
        // Returns false so every paint still reaches the viewport; the filter only counts.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    grid.viewport()->installEventFilter(&counter);
    grid.viewport()->update();
    QTest::qWait(200);
    // One requested update may cost a paint or two. More than two within 200 ms would mean a paint
    // keeps asking for growth.
    EXPECT_LE(counter.paints, 2);
}

TEST_F(GridTest, AmpersandIsDrawnAsACharacter) {
    table.SetCell(1, 1, "A&B");
    table.SetCell(1, 2, "AB");
    table.SetCell(2, 1, "A&B");
    table.SetCell(2, 2, "AB");
    // Moving the selection away and clearing focus keep both test cells unhighlighted, so their
    // background is the Base colour.
    Select({5, 5, 5, 5});
    grid.clearFocus();
    Paint();
    const QImage image = grid.viewport()->grab().toImage();
    const QColor background = grid.palette().color(QPalette::Active, QPalette::Base);
    const int ampersand = QFontMetrics(grid.font()).horizontalAdvance('&');
    // If '&' were taken as a marker rather than drawn, "A&B" would end no further right than "AB".
    // The 2 px tolerance allows for kerning.
    for (const int col : {1, 2}) {  // the wrapped column and an ordinary one
        const int withAmpersand = InkRight(image, CellRect(col, 1), background);
        const int without = InkRight(image, CellRect(col, 2), background);
        ASSERT_GT(without, 0);
        EXPECT_GE(withAmpersand - without, ampersand - 2) << "column " << col;
    }
}

TEST_F(GridTest, TextStartsTwoPixelsInExceptInTheReferenceColumn) {
    table.SetCell(1, 1, "|");
    table.SetCell(2, 1, "|");
    Select({5, 5, 5, 5});
    grid.clearFocus();
    Paint();
    const QImage image = grid.viewport()->grab().toImage();
    const QColor background = grid.palette().color(QPalette::Active, QPalette::Base);
    // Scans column by column, so the first inked column gives the text's left offset within the
    // cell.
    const auto inkLeft = [&](const QRect& cell) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (image.pixelColor(x, y) != background) return x - cell.left();
        return -1;
    };
    const int wrapped = inkLeft(CellRect(1, 1));
    const int ordinary = inkLeft(CellRect(2, 1));
    ASSERT_GE(wrapped, 0);
    // A single "|" stroke shows the offset: ordinary cells start their text 2 px further in than
    // the reference column.
    EXPECT_EQ(ordinary - wrapped, 2);
}

// ---- the selection lives in the table ----

TEST_F(GridTest, UserSelectionGoesIntoTheTable) {
    Click(3, 4);
    EXPECT_EQ(table.Selection(), (GridRect{3, 4, 3, 4}));
    // Shift+click keeps the anchor from the plain click and moves only the current cell.
    Click(5, 7, Qt::ShiftModifier);
    EXPECT_EQ(table.Anchor(), (GridCoord{3, 4}));
    EXPECT_EQ(table.Current(), (GridCoord{5, 7}));
    Click(1, 2, Qt::ShiftModifier);
    EXPECT_EQ(table.Anchor(), (GridCoord{3, 4}));
    EXPECT_EQ(table.Current(), (GridCoord{1, 2}));
    // The selection is the rectangle spanned by the anchor (3, 4) and the current cell (1, 2),
    // whichever way round they lie.
    EXPECT_EQ(table.Selection(), (GridRect{1, 2, 3, 4}));

    // A plain arrow collapses the block to one cell below the current cell (1, 2).
    Key(Qt::Key_Down);
    EXPECT_EQ(table.Selection(), (GridRect{1, 3, 1, 3}));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    // Shift+Right then Shift+Up move the current cell from (1, 3) to (2, 2), while the anchor
    // stays at the cell the plain Down reached.
    EXPECT_EQ(table.Anchor(), (GridCoord{1, 3}));
    EXPECT_EQ(table.Current(), (GridCoord{2, 2}));
}

TEST_F(GridTest, DraggingSelectsABlock) {
    // The press cell becomes the anchor and the release cell becomes the current cell.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellRect(4, 5).center());
    QTest::mouseMove(grid.viewport(), CellRect(2, 8).center());
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellRect(2, 8).center());
    EXPECT_EQ(table.Anchor(), (GridCoord{4, 5}));
    EXPECT_EQ(table.Current(), (GridCoord{2, 8}));
}

TEST_F(GridTest, ProgramSelectionGoesIntoTheView) {
    Select({1, 2, 3, 4});
    // The view's current index follows the table's current corner: column 3, table row 4, model
    // row 3. The block is 3 columns by rows 2 to 4, which gives 9 indexes.
    EXPECT_EQ(grid.currentIndex(), grid.Model()->index(3, 3));
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 9);
    // Shift extends from the program's anchor.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(table.Anchor(), (GridCoord{1, 2}));
    EXPECT_EQ(table.Current(), (GridCoord{3, 5}));

    // Anywhere, beyond the counts too, without harm to the view.
    Select({40, 300, 40, 300});
    EXPECT_EQ(table.Selection(), (GridRect{40, 300, 40, 300}));
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    Key(Qt::Key_Left);
    // Left from (40, 300) lands on column 28, row 200: the cell is brought back to column 29 and
    // row 200 and then moved one column left.
    EXPECT_EQ(table.Selection(), (GridRect{28, 200, 28, 200}));
}

TEST_F(GridTest, RightClickOpensThePopupAndKeepsTheSelection) {
    QMenu menu;
    menu.addAction("Copy");
    grid.SetPopupMenu(&menu);
    bool shown = false;
    // Closing from a zero timer lets the popup open and then return, so the test does not block.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
        shown = true;
        QTimer::singleShot(0, &menu, &QMenu::close);
    });
    Click(3, 4);
    QTest::mousePress(grid.viewport(), Qt::RightButton, Qt::NoModifier, CellRect(6, 9).center());
    // The context menu event is sent by hand after the right press, and the release follows it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, CellRect(6, 9).center(),
                            grid.viewport()->mapToGlobal(CellRect(6, 9).center()));
    QApplication::sendEvent(grid.viewport(), &event);
    QTest::mouseRelease(grid.viewport(), Qt::RightButton, Qt::NoModifier, CellRect(6, 9).center());
    EXPECT_TRUE(shown);
    // Right-clicking another cell opens the popup without moving the selection from the earlier
    // left click.
    EXPECT_EQ(table.Selection(), (GridRect{3, 4, 3, 4}));
}

// ---- the model ----

TEST(CellTableModel, PassesTheModelTesterThroughEditsAndReloads) {
    int failures = 0;
    // `QtMessageHandler` is a plain function pointer, so the lambda cannot capture anything. The
    // static pointer lets it reach `failures`.
    static int* counter = nullptr;
    counter = &failures;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // In Warning mode the tester reports through the message handler. The handler counts
            // every non-debug message that contains "FAIL".
            if (type != QtDebugMsg && message.contains("FAIL")) ++*counter;
        });
    {
        // The braces destroy the tester and model while the counting handler is still installed.
        CellTable table(4, 6);
        CellTableModel model(table);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        // `CellTable(4, 6)` has 4 columns and 6 rows. The model leaves out header row 0, so it has
        // 5 rows and 4 columns.
        EXPECT_EQ(model.rowCount(), 5);
        EXPECT_EQ(model.columnCount(), 4);
        // Model index (0, 1) is table cell (1, 1). Only `EditRole` writes; `DisplayRole` is
        // refused and leaves "B1".
        EXPECT_TRUE(model.setData(model.index(0, 1), QString("B1"), Qt::EditRole));
        EXPECT_EQ(table.Cell(1, 1), "B1");
        EXPECT_FALSE(model.setData(model.index(0, 1), QString("x"), Qt::DisplayRole));
        EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "B1");
        EXPECT_FALSE(model.data(model.index(0, 1), Qt::ToolTipRole).isValid());
        table.SetRowCount(1000);
        table.SetColCount(40);
        model.Reload();
        // Reload follows the resized table: 1000 rows become 999 model rows and 2 rows become 1.
        EXPECT_EQ(model.rowCount(), 999);
        table.SetRowCount(2);
        model.Reload();
        EXPECT_EQ(model.rowCount(), 1);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(failures, 0);
}

TEST(CellTableModel, SignalsOnlyRealChanges) {
    CellTable table(3, 3);
    CellTableModel model(table);
    int changes = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [&] { ++changes; });
    EXPECT_TRUE(model.setData(model.index(1, 2), QString("x"), Qt::EditRole));
    // Writing the same text again still returns true but emits no second `dataChanged`. Model
    // index (1, 2) is table cell (2, 2).
    EXPECT_TRUE(model.setData(model.index(1, 2), QString("x"), Qt::EditRole));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(table.Cell(2, 2), "x");
}

// What the delegate reads to draw a cell: the table's selection and current
// cell, and the reference column (model column CompRefIndex + 1).
struct DrawingRoleCase {
    // Column and table row of the cell, and the three roles expected for it.
    std::string name;
    int col;
    int tableRow;
    bool wrapped;
    bool selected;
    bool current;
};

class DrawingRoleTable : public testing::TestWithParam<DrawingRoleCase> {};

TEST_P(DrawingRoleTable, DescribeTheCell) {
    const DrawingRoleCase& c = GetParam();
    CellTable table(6, 8);
    // The block spans columns 1 to 3 and rows 2 to 4, with the current corner at (3, 4). A source
    // returning 2 makes column 3 the wrapped one.
    table.SetAnchorAndCurrent({1, 2}, {3, 4});
    CellTableModel model(table);
    model.SetCompRefIndexSource([] { return 2; });
    // Table rows become model rows by subtracting 1.
    const QModelIndex index = model.index(c.tableRow - 1, c.col);
    EXPECT_EQ(index.data(CellTableModel::WrappedRole).toBool(), c.wrapped);
    EXPECT_EQ(index.data(CellTableModel::SelectedRole).toBool(), c.selected);
    EXPECT_EQ(index.data(CellTableModel::CurrentRole).toBool(), c.current);
}

INSTANTIATE_TEST_SUITE_P(
    CellTableModel, DrawingRoleTable,
    testing::Values(DrawingRoleCase{"AnchorCorner", 1, 2, false, true, false},
                    DrawingRoleCase{"CurrentCornerInTheReferenceColumn", 3, 4, true, true, true},
                    DrawingRoleCase{"InsideTheBlock", 2, 3, false, true, false},
                    DrawingRoleCase{"RightOfTheBlock", 4, 3, false, false, false},
                    DrawingRoleCase{"BelowTheBlock", 3, 5, true, false, false},
                    DrawingRoleCase{"AboveTheBlock", 2, 1, false, false, false}),
    [](const testing::TestParamInfo<DrawingRoleCase>& param) { return param.param.name; });

TEST(CellTableModel, WrappedColumnFollowsItsSource) {
    CellTable table(4, 3);
    CellTableModel model(table);
    const auto wrapped = [&model](int col) {
        return model.index(0, col).data(CellTableModel::WrappedRole).toBool();
    };
    // Without a source the index counts as 0, so model column 1 wraps.
    EXPECT_TRUE(wrapped(1));  // no source: CompRefIndex 0
    int compRef = -1;
    model.SetCompRefIndexSource([&compRef] { return compRef; });
    EXPECT_TRUE(wrapped(0));
    EXPECT_FALSE(wrapped(1));
    // With `INT_MAX`, adding 1 would overflow into `INT_MIN`; neither that column nor column 0
    // counts as wrapped.
    compRef = INT_MAX;  // no column, and no overflow to column INT_MIN
    EXPECT_FALSE(model.IsWrappedColumn(INT_MIN));
    EXPECT_FALSE(wrapped(0));
    // An invalid index gives an invalid variant rather than false.
    EXPECT_FALSE(model.data(QModelIndex(), CellTableModel::WrappedRole).isValid());
}

// The delegate draws from the style option and the model alone: on a plain
// table view it asks for a taller row where the wrapped text needs one.
TEST(GridDelegate, AsksForTallerRowsOnAnyView) {
    const std::string refs = "R1 R2 R3 R4 R5 R6 R7 R8";
    CellTable table(4, 4);
    // Table cell (1, 2) is model index (1, 1), the only cell in the reference column that holds
    // text.
    table.SetCell(1, 2, refs);
    table.SetCell(2, 3, refs);  // not the reference column
    CellTableModel model(table);
    QTableView view;
    GridDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(500, 300);
    // At 30 px the references need several lines.
    view.setColumnWidth(1, 30);
    QSignalSpy spy(&delegate, &GridDelegate::RowNeedsToGrow);
    (void)view.viewport()->grab();
    ASSERT_FALSE(spy.isEmpty());
    // Every request names that one cell and asks for more than its current row height.
    for (const QList<QVariant>& signal : spy) {
        const auto index = signal.at(0).value<QModelIndex>();
        EXPECT_EQ(index, model.index(1, 1));
        EXPECT_GT(signal.at(1).toInt(), view.visualRect(index).height());
    }
}

}  // namespace
