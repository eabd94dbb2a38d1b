/*
 * Carries out the editing rules through three flags: the editing switch, the editor mode and
 * whether the editor is open, plus the cell and caret for the editor. ShowEditor always sets the
 * mode, but opens the editor only when the switch is on and the table's current cell is a data
 * cell. HideEditor clears both the mode and the open flag. The handler calls come first, then
 * GridKeyDown or EditorKeyDown. The grid widget then reads EditorOpen, EditedCell and Caret to
 * open or close its view editor.
 */
#include "app/grid/GridEditingState.h"

#include <algorithm>

namespace tallovar {

namespace {

// Row 0 is the header row, so with RowCount 5 the data rows are 1 to 4.
bool InData(GridCoord cell, const CellTable& table) {
    return cell.Col >= 0 && cell.Col < table.ColCount() && cell.Row >= 1 &&
           cell.Row < table.RowCount();
}

bool IsEditingKey(GridKey key) {
    return key == GridKey::Enter || key == GridKey::F2 || key == GridKey::Escape;
}

}  // namespace

void GridEditingState::SetEditingOn(bool on) {
    editingOn_ = on;
    // Only a grid that does not want its editor drops it here; an editor that
    // is open stays open until a key, a move or a click closes it.
    if (!editorMode_) HideEditor();
}

void GridEditingState::HandlerKeyDown(GridKey key, CellTable& table) {
    if (!IsEditingKey(key)) return;
    if (editingOn_) {
        SetEditingOn(false);
        // Switching editing off also leaves only the header cell (0, 0) selected.
        table.SetSelection(GridRect{0, 0, 0, 0});
    } else {
        SetEditingOn(true);
    }
}

void GridEditingState::HandlerDblClick() {
    SetEditingOn(true);
}

GridKeyResult GridEditingState::GridKeyDown(GridKey key, bool shift, CellTable& table) {
    GridKeyResult result;
    // This runs before KeepCurrentInData. From the header row, that call's HideEditor undoes the
    // mode F2 just set, so the editor stays closed.
    if (key == GridKey::F2) ShowEditor(table, EditorCaret::AtEnd);
    const bool broughtBack = KeepCurrentInData(shift, table);
    switch (key) {
        case GridKey::Up:
        case GridKey::Down:
        case GridKey::PageUp:
        case GridKey::PageDown:
            // From the header row the way back into the data rows is the move.
            result.viewMoves = !broughtBack;
            break;
        case GridKey::Tab:
        case GridKey::Move:
            result.viewMoves = true;
            break;
        case GridKey::Enter:
            ToggleEditor(table);
            break;
        case GridKey::Char:
            if (editingOn_) {
                ShowEditor(table, EditorCaret::SelectAll);
                // Asks for the key to be typed in only if ShowEditor really opened the editor.
                // With the switch off, or the current cell outside the data rows, nothing opens.
                result.typeIntoEditor = editorOpen_;
            }
            break;
        case GridKey::F2:
        case GridKey::Escape:
        case GridKey::Other:
            break;
    }
    return result;
}

GridKeyResult GridEditingState::EditorKeyDown(GridKey key, bool shift, CellTable& table) {
    switch (key) {
        case GridKey::Up:
        case GridKey::Down:
        case GridKey::PageUp:
        case GridKey::PageDown:
        case GridKey::Escape:
        case GridKey::Tab:
            return GridKeyDown(key, shift, table);
        case GridKey::F2:
            // F2 in an open editor does not reopen it; it only asks the view to put the caret at
            // the end.
            return GridKeyResult{.caretToEnd = editorOpen_};
        case GridKey::Enter:
            ToggleEditor(table);
            return {};
        case GridKey::Move:
        case GridKey::Char:
        case GridKey::Other:
            break;
    }
    // Left, Right, Home, End and typed characters stay with the line edit as caret moves and text.
    return GridKeyResult{.editorKeeps = true};
}

bool GridEditingState::ClickCell(GridCoord cell, const CellTable& table) {
    if (!editingOn_ || !InData(cell, table) || cell != table.Current()) return false;
    ShowEditor(table, EditorCaret::SelectAll);
    return editorOpen_;
}

void GridEditingState::EditorClosed() {
    HideEditor();
}

void GridEditingState::ShowEditor(const CellTable& table, EditorCaret caret) {
    editorMode_ = true;
    const GridCoord current = table.Current();
    if (!editingOn_ || !InData(current, table)) return;
    // When the same cell is already open, the caret choice is kept, so a further click or
    // character does not select the text again.
    if (editorOpen_ && editedCell_ == current) return;
    editorOpen_ = true;
    editedCell_ = current;
    caret_ = caret;
}

void GridEditingState::HideEditor() {
    editorMode_ = false;
    editorOpen_ = false;
}

void GridEditingState::ToggleEditor(const CellTable& table) {
    // Toggles on the mode rather than on the open editor. With the mode set but the switch off,
    // Enter clears the mode instead of trying to open.
    if (editorMode_)
        HideEditor();
    else
        ShowEditor(table, EditorCaret::SelectAll);
}

bool GridEditingState::KeepCurrentInData(bool shift, CellTable& table) {
    const GridCoord current = table.Current();
    // If the table has no data row or no column, the current cell is left where it is. Example:
    // current (3, 0) in a table of 4 columns and 5 rows becomes (3, 1).
    if (InData(current, table) || table.RowCount() < 2 || table.ColCount() < 1) return false;
    const GridCoord inside{std::clamp(current.Col, 0, table.ColCount() - 1),
                           std::clamp(current.Row, 1, table.RowCount() - 1)};
    // A move of the current cell closes the editor; with Shift the anchor stays.
    HideEditor();
    // With Shift the old anchor stays, so the block stretches from it to the new current cell.
    table.SetAnchorAndCurrent(shift ? table.Anchor() : inside, inside);
    return true;
}

}  // namespace tallovar
