#pragma once
// StringGrid1, the main window's grid over the window's CellTable.
//
// The table is the one truth: the view shows its cells, counts, widths, heights
// and selection, and whatever the user does goes straight back into it (the
// selection as anchor and current cell, edits, dragged column widths, rows
// grown for the wrapped reference column). The program changes the table and
// then calls TableChanged.
//
// The delegate (GridDelegate) draws from the model's roles and the style
// option alone; it asks for a row to grow, and the grid grows it in the table.
// The grid filters the keys of the delegate's editor itself.
//
// Row 0 of the table is the header row, shown by the horizontal header as the
// column numbers; the program may select it (drawn as selected), the user's own
// moves never reach it. Rows cannot be resized by dragging; columns can.

#include <QList>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

#include "app/grid/GridEditingState.h"
#include "core/table/CellTable.h"

class QAction;
class QMenu;
class CellTableModel;
class GridDelegate;
class GridHeader;

class TStringGrid : public QTableView {
    Q_OBJECT

  public:
    explicit TStringGrid(tallovar::CellTable& table, QWidget* parent = nullptr);
    ~TStringGrid() override;

    // Where the reference column comes from (CompRefSpin1); read at every paint.
    void SetCompRefIndexSource(std::function<int()> source);

    // After a command changed the table: counts, cells, widths, heights and the
    // selection are read again. Closes an open editor (what it held is already
    // in the table).
    void TableChanged();

    // The cell-editing switch, off at start. Switching opens or closes no editor.
    [[nodiscard]] bool EditingOn() const { return state_.EditingOn(); }
    void SetEditingOn(bool on);
    [[nodiscard]] bool IsEditorOpen() const;

    // The window's handlers: the key handler takes Qt key codes (Return, Enter,
    // F2 and Escape act, whatever the modifiers); both run before the grid's own
    // handling of the key or double-click.
    void StringGrid1KeyDown(int key);
    void StringGrid1DblClick();

    // Opened by the right mouse button (PopupMenu1, owned by the window).
    void SetPopupMenu(QMenu* menu);
    // The header's context menu (the window owns the actions).
    void SetHeaderActions(const QList<QAction*>& actions);

    // starting runs before the editor first changes its cell, ended after the
    // editor has closed: the window makes one undo step of an edit.
    void SetCellEditHooks(std::function<void()> starting, std::function<void()> ended);

    // Sets the column as wide as the widest text it holds (the reference
    // column no wider than the view); a double click on its right border in
    // the header does this.
    void FitColumn(int column);

    [[nodiscard]] const tallovar::CellTable& Table() const { return table_; }
    [[nodiscard]] CellTableModel* Model() const { return model_; }

  public slots:
    void reset() override;

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // The keys pressed in the open editor.
    bool eventFilter(QObject* object, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Grows a table row to height once painting is over.
    void GrowRow(int tableRow, int height);
    // A key pressed in the open editor; true when taken here.
    bool EditorKeyPress(QKeyEvent* event);
    void HandleGridKey(QKeyEvent* event);
    void ApplyResult(const tallovar::GridKeyResult& result, QKeyEvent* event);
    // Makes the view follow the table's selection and the editing state's editor.
    void SyncView();
    void CloseViewEditor();
    void SyncSelection();
    void SyncEditor();
    void SelectionFromView();
    void ApplySizes();
    void ApplyRowHeight(int tableRow);
    void ApplyPendingGrowth();
    void ColumnResized(int column, int oldSize, int newSize);
    void RepaintAll();
    [[nodiscard]] QModelIndex ModelIndex(tallovar::GridCoord cell) const;

    tallovar::CellTable& table_;
    CellTableModel* model_;
    GridHeader* header_;
    GridDelegate* delegate_;
    tallovar::GridEditingState state_;
    std::function<void()> editEnded_;
    QPointer<QMenu> popup_;
    // The anchor the view was last given or reported, to tell a program's new
    // selection from the one the view already shows.
    tallovar::GridCoord viewAnchor_;
    bool syncing_ = false;           // the view is being made to follow the table
    bool closingEditor_ = false;     // the editor is closed because the state says so
    bool typingIntoEditor_ = false;  // the key that opened the editor goes on into it
    std::vector<std::pair<int, int>> pendingGrowth_;  // (table row, height)
    bool growthQueued_ = false;
};
