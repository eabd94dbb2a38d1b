#pragma once
// The grid's cell-editing rules as a plain state machine, so that every key
// result can be checked without a widget. The grid widget feeds it the keys,
// clicks and double-clicks, then makes the view follow: the table's selection,
// and the in-place editor open or closed on the cell given here.
//
// Three things are told apart: the editing switch (may the editor open at all),
// the editor mode (the grid wants its editor; Enter toggles it even while the
// switch is off) and the editor itself (open only while both hold). That split
// is why Enter pressed twice with editing on and the editor closed first turns
// editing off and then on again without opening the editor.

#include "core/table/CellTable.h"

namespace tallovar {

// The keys the editing rules tell apart.
enum class GridKey {
    Enter,  // Return or Enter
    F2,
    Escape,
    Up,
    Down,
    PageUp,
    PageDown,
    Tab,   // Tab or Shift+Tab: moves to the next or previous cell
    Move,  // Left, Right, Home, End: moves on the grid, stays in an open editor
    Char,  // a printable character or Backspace
    Other,
};

enum class EditorCaret { SelectAll, AtEnd };

// What the view still has to do for a key once the state has taken it.
struct GridKeyResult {
    bool viewMoves = false;       // move the current cell as the view does for this key
    bool typeIntoEditor = false;  // pass the key on to the editor that was just opened
    bool caretToEnd = false;      // put the open editor's caret after its text
    bool editorKeeps = false;     // the open editor handles the key as ordinary text editing
};

class GridEditingState {
  public:
    [[nodiscard]] bool EditingOn() const { return editingOn_; }
    [[nodiscard]] bool EditorOpen() const { return editorOpen_; }
    // The cell under the open editor (the table's coordinates).
    [[nodiscard]] GridCoord EditedCell() const { return editedCell_; }
    // How the editor's text is selected when it opens.
    [[nodiscard]] EditorCaret Caret() const { return caret_; }

    // The editing switch. Neither direction opens or closes an editor: an open
    // editor stays open when editing is switched off.
    void SetEditingOn(bool on);

    // StringGrid1KeyDown: Enter, F2 and Escape, whatever the modifiers, switch
    // editing on, or off with the header cell (0, 0) selected.
    void HandlerKeyDown(GridKey key, CellTable& table);
    // StringGrid1DblClick: switches editing on.
    void HandlerDblClick();

    // The grid's own answer to a key pressed on it while its editor is closed,
    // after the handler: F2 asks for the editor, a current cell outside the
    // data rows is brought back into them, Enter toggles the editor, a typed
    // character opens it.
    [[nodiscard]] GridKeyResult GridKeyDown(GridKey key, bool shift, CellTable& table);
    // A key pressed in the open editor, after the handler: the vertical moves,
    // Tab and Escape go to the grid as GridKeyDown, F2 moves the caret to the
    // end, Enter closes the editor, everything else edits the text.
    [[nodiscard]] GridKeyResult EditorKeyDown(GridKey key, bool shift, CellTable& table);
    // A plain left click on a data cell. True when it opens the editor (editing
    // on and the cell is the current one); the view then leaves the click alone.
    [[nodiscard]] bool ClickCell(GridCoord cell, const CellTable& table);

    // The view closed the editor by itself: the current cell moved, the focus
    // left it or the table was reloaded.
    void EditorClosed();

  private:
    void ShowEditor(const CellTable& table, EditorCaret caret);
    void HideEditor();
    void ToggleEditor(const CellTable& table);
    // Brings a current cell outside the data rows to the nearest data cell;
    // true when it had to.
    bool KeepCurrentInData(bool shift, CellTable& table);

    bool editingOn_ = false;
    bool editorMode_ = false;
    bool editorOpen_ = false;
    GridCoord editedCell_;
    EditorCaret caret_ = EditorCaret::SelectAll;
};

}  // namespace tallovar
