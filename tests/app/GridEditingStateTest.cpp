// The grid's editing rules without any widget: every row of the key table,
// from each state reached in ordinary use, plus the moves out of the header row.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/grid/GridEditingState.h"

using namespace tallovar;

namespace {

// One key as the grid widget delivers it: the handler first, then the grid's
// own answer, or the editor's when it is open.
GridKeyResult Press(GridEditingState& state, GridKey key, CellTable& table, bool shift = false) {
    // The editor's state is read before the handler runs, because the handler can change it. The
    // grid or the editor then answers according to how things stood when the key arrived.
    const bool editorOpen = state.EditorOpen();
    state.HandlerKeyDown(key, table);
    return editorOpen ? state.EditorKeyDown(key, shift, table)
                      : state.GridKeyDown(key, shift, table);
}

// The selection starts at column 2, row 5, away from both the header row and row 1. That way a
// move to the header cell or the first data cell is visible.
struct Fixture {
    CellTable table;
    GridEditingState state;
    Fixture() { table.SetSelection(GridRect{2, 5, 2, 5}); }
};

void EditingOffEditorClosed(Fixture&) {}
void EditingOnEditorClosed(Fixture& f) {
    f.state.SetEditingOn(true);
}
// Enter from the starting state opens the editor, as the first key-table case shows.
void EditorOpen(Fixture& f) {
    (void)Press(f.state, GridKey::Enter, f.table);
    ASSERT_TRUE(f.state.EditorOpen());
}
void HeaderCellSelected(Fixture& f) {
    f.table.SetSelection(GridRect{0, 0, 0, 0});
}

// One row of the key table: a set-up step, one key, and the editing flag, editor state and
// selection expected afterwards.
struct KeyCase {
    std::string name;
    std::function<void(Fixture&)> before;
    GridKey key;
    bool editingOn;
    bool editorOpen;
    GridRect selection;
};

// The first two values are the column and row of the corner, as EditedCell's GridCoord{2, 5} for
// this rectangle shows; kHeaderCell is column 0, row 0.
const GridRect kCell{2, 5, 2, 5};
const GridRect kFirstDataCell{0, 1, 0, 1};
const GridRect kHeaderCell{0, 0, 0, 0};

class KeyTable : public testing::TestWithParam<KeyCase> {};

// Each case starts from a fresh Fixture, so no state carries over between rows.
TEST_P(KeyTable, GivesTheStateAndSelection) {
    const KeyCase& c = GetParam();
    Fixture f;
    c.before(f);
    (void)Press(f.state, c.key, f.table);
    EXPECT_EQ(f.state.EditingOn(), c.editingOn);
    EXPECT_EQ(f.state.EditorOpen(), c.editorOpen);
    EXPECT_EQ(f.table.Selection(), c.selection);
}

// With editing on and the editor closed, Enter, F2 and Escape all switch editing off and select
// the first data cell. With the editor open, Enter and F2 go to the header cell and Escape to the
// first data cell. From the header cell, Enter and F2 land on row 1. Each case's name becomes its
// test name.
INSTANTIATE_TEST_SUITE_P(
    GridEditingState, KeyTable,
    testing::Values(
        KeyCase{"OffClosedEnterOpensEditor", EditingOffEditorClosed, GridKey::Enter, true, true,
                kCell},
        KeyCase{"OffClosedF2OpensEditor", EditingOffEditorClosed, GridKey::F2, true, true, kCell},
        KeyCase{"OffClosedEscapeOnlySwitchesOn", EditingOffEditorClosed, GridKey::Escape, true,
                false, kCell},
        KeyCase{"OnClosedEnterSwitchesOff", EditingOnEditorClosed, GridKey::Enter, false, false,
                kFirstDataCell},
        KeyCase{"OnClosedF2SwitchesOff", EditingOnEditorClosed, GridKey::F2, false, false,
                kFirstDataCell},
        KeyCase{"OnClosedEscapeSwitchesOff", EditingOnEditorClosed, GridKey::Escape, false, false,
                kFirstDataCell},
        KeyCase{"OpenEnterSelectsHeaderCell", EditorOpen, GridKey::Enter, false, false,
                kHeaderCell},
        KeyCase{"OpenEscapeSelectsFirstDataCell", EditorOpen, GridKey::Escape, false, false,
                kFirstDataCell},
        KeyCase{"OpenF2KeepsEditorSelectsHeaderCell", EditorOpen, GridKey::F2, false, true,
                kHeaderCell},
        KeyCase{"HeaderEnterOpensEditorInRowOne", HeaderCellSelected, GridKey::Enter, true, true,
                kFirstDataCell},
        KeyCase{"HeaderF2MovesToRowOneEditorClosed", HeaderCellSelected, GridKey::F2, true, false,
                kFirstDataCell},
        KeyCase{"OffClosedOtherKeyChangesNothing", EditingOffEditorClosed, GridKey::Other, false,
                false, kCell},
        KeyCase{"OffClosedTypingDoesNotOpen", EditingOffEditorClosed, GridKey::Char, false, false,
                kCell},
        KeyCase{"OnClosedTypingOpens", EditingOnEditorClosed, GridKey::Char, true, true, kCell}),
    [](const testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

// Enter opens the editor with its text selected; F2 puts the caret at the end.
TEST(GridEditingState, EditorOpensOnTheCurrentCellWithTheKeysCaret) {
    Fixture f;
    (void)Press(f.state, GridKey::Enter, f.table);
    EXPECT_EQ(f.state.EditedCell(), (GridCoord{2, 5}));
    EXPECT_EQ(f.state.Caret(), EditorCaret::SelectAll);

    Fixture g;
    (void)Press(g.state, GridKey::F2, g.table);
    EXPECT_EQ(g.state.EditedCell(), (GridCoord{2, 5}));
    EXPECT_EQ(g.state.Caret(), EditorCaret::AtEnd);
}

TEST(GridEditingState, F2InTheEditorPutsTheCaretAfterTheText) {
    Fixture f;
    EditorOpen(f);
    const GridKeyResult result = Press(f.state, GridKey::F2, f.table);
    EXPECT_TRUE(result.caretToEnd);
    EXPECT_EQ(f.state.EditedCell(), (GridCoord{2, 5}));
}

// The first Enter switches editing off. The second switches it back on without opening the editor,
// so only typing opens it.
TEST(GridEditingState, SecondEnterAfterSwitchingOffSwitchesOnWithoutEditor) {
    Fixture f;
    f.state.SetEditingOn(true);
    (void)Press(f.state, GridKey::Enter, f.table);
    ASSERT_FALSE(f.state.EditingOn());
    (void)Press(f.state, GridKey::Enter, f.table);
    EXPECT_TRUE(f.state.EditingOn());
    EXPECT_FALSE(f.state.EditorOpen());
    // Typing opens it.
    EXPECT_TRUE(Press(f.state, GridKey::Char, f.table).typeIntoEditor);
    EXPECT_TRUE(f.state.EditorOpen());
}

// A double click only switches editing on. The first typed character opens the editor with its
// text selected and is passed on to be typed in.
TEST(GridEditingState, DoubleClickSwitchesOnAndTypingThenOpensTheEditor) {
    Fixture f;
    f.state.HandlerDblClick();
    EXPECT_TRUE(f.state.EditingOn());
    EXPECT_FALSE(f.state.EditorOpen());
    const GridKeyResult result = Press(f.state, GridKey::Char, f.table);
    EXPECT_TRUE(result.typeIntoEditor);
    EXPECT_TRUE(f.state.EditorOpen());
    EXPECT_EQ(f.state.Caret(), EditorCaret::SelectAll);
}

// Down and Tab are left for the view to move, and the editor stays open until EditorClosed is
// called. Editing stays on after that.
TEST(GridEditingState, KeysInTheEditorEitherEditOrGoToTheGrid) {
    Fixture f;
    EditorOpen(f);
    EXPECT_TRUE(Press(f.state, GridKey::Char, f.table).editorKeeps);
    EXPECT_TRUE(Press(f.state, GridKey::Move, f.table).editorKeeps);
    EXPECT_TRUE(Press(f.state, GridKey::Other, f.table).editorKeeps);
    // A move to another cell is the view's; moving closes the editor there.
    EXPECT_TRUE(Press(f.state, GridKey::Down, f.table).viewMoves);
    EXPECT_TRUE(Press(f.state, GridKey::Tab, f.table).viewMoves);
    EXPECT_TRUE(f.state.EditorOpen());
    f.state.EditorClosed();
    EXPECT_FALSE(f.state.EditorOpen());
    EXPECT_TRUE(f.state.EditingOn());
}

// From row 0 every key listed puts the current cell on row 1 of the same column. Only Move and Tab
// also leave a move to the view.
TEST(GridEditingState, OwnMovesKeepTheCurrentCellOutOfTheHeaderRow) {
    struct Case {
        GridKey key;
        bool viewMoves;
    };
    for (const Case c :
         {Case{GridKey::Down, false}, Case{GridKey::Up, false}, Case{GridKey::PageDown, false},
          Case{GridKey::Move, true}, Case{GridKey::Tab, true}, Case{GridKey::Other, false}}) {
        Fixture f;
        f.table.SetSelection(GridRect{3, 0, 3, 0});
        const GridKeyResult result = Press(f.state, c.key, f.table);
        EXPECT_EQ(f.table.Selection(), (GridRect{3, 1, 3, 1})) << static_cast<int>(c.key);
        EXPECT_EQ(result.viewMoves, c.viewMoves) << static_cast<int>(c.key);
    }
}

// With Shift held the anchor stays on the header row while the current cell moves to row 1, so the
// selection spans both.
TEST(GridEditingState, ShiftKeepsTheAnchorWhenLeavingTheHeaderRow) {
    Fixture f;
    f.table.SetSelection(GridRect{1, 0, 1, 0});
    (void)Press(f.state, GridKey::Down, f.table, /*shift=*/true);
    EXPECT_EQ(f.table.Anchor(), (GridCoord{1, 0}));
    EXPECT_EQ(f.table.Current(), (GridCoord{1, 1}));
}

// Column 40, row 300 lies outside the fixture's table and is clamped to its last cell, column 29,
// row 200.
TEST(GridEditingState, CurrentCellOutsideTheTableIsBroughtBack) {
    Fixture f;
    f.table.SetSelection(GridRect{40, 300, 40, 300});
    (void)Press(f.state, GridKey::Other, f.table);
    EXPECT_EQ(f.table.Selection(), (GridRect{29, 200, 29, 200}));
}

// Editing off, or a click on a cell other than the current one, opens nothing. Only a click on the
// current cell with editing on opens the editor, with its text selected.
TEST(GridEditingState, ClickOnTheCurrentCellOpensTheEditorOnlyWhileEditingIsOn) {
    Fixture f;
    EXPECT_FALSE(f.state.ClickCell({2, 5}, f.table));
    f.state.SetEditingOn(true);
    EXPECT_FALSE(f.state.ClickCell({3, 5}, f.table));
    EXPECT_FALSE(f.state.EditorOpen());
    EXPECT_TRUE(f.state.ClickCell({2, 5}, f.table));
    EXPECT_TRUE(f.state.EditorOpen());
    EXPECT_EQ(f.state.Caret(), EditorCaret::SelectAll);
}

// SetEditingOn changes only the flag: it neither opens nor closes the editor.
TEST(GridEditingState, SwitchingOpensAndClosesNoEditor) {
    Fixture f;
    f.state.SetEditingOn(true);
    EXPECT_FALSE(f.state.EditorOpen());
    f.state.SetEditingOn(false);
    EditorOpen(f);
    f.state.SetEditingOn(false);
    EXPECT_TRUE(f.state.EditorOpen());
    f.state.SetEditingOn(true);
    EXPECT_TRUE(f.state.EditorOpen());
}

// Called alone, the handler reacts only to F2 and Escape. F2 switches editing on without moving,
// and Escape switches it off.
TEST(GridEditingState, HandlerIgnoresOtherKeysAndNeverMovesByItself) {
    Fixture f;
    for (const GridKey key : {GridKey::Up, GridKey::Tab, GridKey::Char, GridKey::Other}) {
        f.state.HandlerKeyDown(key, f.table);
        EXPECT_FALSE(f.state.EditingOn());
    }
    f.state.HandlerKeyDown(GridKey::F2, f.table);
    EXPECT_TRUE(f.state.EditingOn());
    EXPECT_EQ(f.table.Selection(), kCell);
    f.state.HandlerKeyDown(GridKey::Escape, f.table);
    EXPECT_FALSE(f.state.EditingOn());
    // The handler itself leaves the header cell selected.
    EXPECT_EQ(f.table.Selection(), kHeaderCell);
}

}  // namespace
