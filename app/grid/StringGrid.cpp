#include "app/grid/StringGrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "app/grid/CellTableModel.h"
#include "app/grid/GridDelegate.h"
#include "app/grid/GridHeader.h"
#include "app/grid/GridMetrics.h"

using tallovar::CellTable;
using tallovar::EditorCaret;
using tallovar::GridCoord;
using tallovar::GridKey;
using tallovar::GridKeyResult;
using tallovar::GridRect;

namespace {

// The keys the handler acts on: Return and Enter, F2, Escape.
GridKey HandlerKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return GridKey::Enter;
        case Qt::Key_F2:
            return GridKey::F2;
        case Qt::Key_Escape:
            return GridKey::Escape;
        default:
            return GridKey::Other;
    }
}

GridKey ClassifyKey(const QKeyEvent& event) {
    const bool command =
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    switch (event.key()) {
        case Qt::Key_Up:
            return GridKey::Up;
        case Qt::Key_Down:
            return GridKey::Down;
        case Qt::Key_PageUp:
            return GridKey::PageUp;
        case Qt::Key_PageDown:
            return GridKey::PageDown;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return GridKey::Tab;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return GridKey::Move;
        case Qt::Key_Backspace:
            return command ? GridKey::Other : GridKey::Char;
        default:
            break;
    }
    const GridKey key = HandlerKey(event.key());
    if (key != GridKey::Other) return key;
    const QString text = event.text();
    if (!command && !text.isEmpty() && text.front().isPrint()) return GridKey::Char;
    return GridKey::Other;
}

// Keys that only change the modifiers; pressing one is no key for the grid.
bool IsModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_Mode_switch:
            return true;
        default:
            return false;
    }
}

bool ShiftHeld(const QKeyEvent& event) {
    return (event.modifiers() & Qt::ShiftModifier) != 0;
}

}  // namespace

TStringGrid::TStringGrid(CellTable& table, QWidget* parent)
    : QTableView(parent),
      table_(table),
      model_(new CellTableModel(table, this)),
      header_(new GridHeader(table, this)),
      delegate_(new GridDelegate(this)) {
    setFont(GridFont());
    setHorizontalHeader(header_);
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(SectionSize(CellTable::kDefaultRowHeight));
    setItemDelegate(delegate_);
    connect(delegate_, &GridDelegate::RowNeedsToGrow, this,
            [this](const QModelIndex& index, int height) {
                GrowRow(CellTableModel::TableRow(index), height);
            });
    setModel(model_);

    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // By pixels: a row of a long reference list can be taller than the view,
    // and every line of it must come into sight. The keys still move by cells.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setTracking(true);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionFromView(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionFromView(); });
    connect(header_, &QHeaderView::sectionResized, this, &TStringGrid::ColumnResized);
    disconnect(header_, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this, &TStringGrid::FitColumn);
    TableChanged();
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetCompRefIndexSource(std::function<int()> source) {
    model_->SetCompRefIndexSource(std::move(source));
    RepaintAll();
}

void TStringGrid::TableChanged() {
    // Growth measured on the old contents no longer applies.
    pendingGrowth_.clear();
    // Closed while its cell still exists; what it held is in the table already.
    if (IsEditorOpen() || state_.EditorOpen()) {
        CloseViewEditor();
        state_.EditorClosed();
    }
    delegate_->ForgetMeasures();
    model_->Reload();
    ApplySizes();
    SyncView();
}

void TStringGrid::SetEditingOn(bool on) {
    state_.SetEditingOn(on);
    SyncView();
}

bool TStringGrid::IsEditorOpen() const {
    return state() == QAbstractItemView::EditingState;
}

void TStringGrid::StringGrid1KeyDown(int key) {
    state_.HandlerKeyDown(HandlerKey(key), table_);
    SyncView();
}

void TStringGrid::StringGrid1DblClick() {
    state_.HandlerDblClick();
    SyncView();
}

void TStringGrid::SetPopupMenu(QMenu* menu) {
    popup_ = menu;
}

void TStringGrid::SetHeaderActions(const QList<QAction*>& actions) {
    header_->addActions(actions);
    header_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TStringGrid::SetCellEditHooks(std::function<void()> starting, std::function<void()> ended) {
    model_->SetBeforeEdit(std::move(starting));
    editEnded_ = std::move(ended);
}

void TStringGrid::FitColumn(int column) {
    if (column < 0 || column >= table_.ColCount()) return;
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int r = 1; r < table_.RowCount(); ++r) {
        const std::string_view text = table_.CellView(column, r);
        if (text.empty()) continue;
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLocal8Bit(
                                      text.data(), static_cast<qsizetype>(text.size()))));
    }
    int width = std::max(widest + 2 * kTextOffset, CellTable::kMinColWidth);
    if (model_->IsWrappedColumn(column))
        width = std::min(width, std::max(CellTable::kMinColWidth, viewport()->width() - 1));
    table_.SetColWidth(column, std::min(width, kMaxCellSize));
    ApplySizes();
    RepaintAll();
}

void TStringGrid::GrowRow(int tableRow, int height) {
    pendingGrowth_.emplace_back(tableRow, height);
    if (growthQueued_) return;
    growthQueued_ = true;
    // Not while the view is painting: the rows below move, and everything is
    // painted again at the new heights.
    QMetaObject::invokeMethod(this, &TStringGrid::ApplyPendingGrowth, Qt::QueuedConnection);
}

void TStringGrid::ApplyPendingGrowth() {
    growthQueued_ = false;
    std::vector<std::pair<int, int>> pending;
    pending.swap(pendingGrowth_);
    QHeaderView* rows = verticalHeader();
    bool grown = false;
    rows->setUpdatesEnabled(false);
    for (const auto& [row, height] : pending) {
        if (row < 1 || row >= table_.RowCount() || table_.RowHeight(row) >= height) continue;
        table_.SetRowHeight(row, height);
        ApplyRowHeight(row);
        grown = true;
    }
    rows->setUpdatesEnabled(true);
    if (grown) RepaintAll();
}

void TStringGrid::ApplyRowHeight(int tableRow) {
    const int size = SectionSize(table_.RowHeight(tableRow));
    if (verticalHeader()->sectionSize(tableRow - 1) != size)
        verticalHeader()->resizeSection(tableRow - 1, size);
}

bool TStringGrid::EditorKeyPress(QKeyEvent* event) {
    // The character that opened the editor was the grid's key already.
    if (typingIntoEditor_ || IsModifierKey(event->key())) return false;
    StringGrid1KeyDown(event->key());
    const GridKeyResult result =
        state_.EditorKeyDown(ClassifyKey(*event), ShiftHeld(*event), table_);
    if (result.editorKeeps) return false;
    ApplyResult(result, event);
    return true;
}

void TStringGrid::reset() {
    // Take the focus from the editor before it goes: a focused widget that is
    // hidden hands the focus on as Tab does, and Tab would move the current cell.
    const bool editing = IsEditorOpen();
    const QLineEdit* editor = delegate_->Editor();
    if (editing && editor != nullptr && editor->hasFocus()) setFocus();
    QTableView::reset();
    if (editing) state_.EditorClosed();
}

bool TStringGrid::eventFilter(QObject* object, QEvent* event) {
    // The grid decides about Enter, F2, Escape, Tab and the vertical moves;
    // the rest is ordinary text editing.
    if (event->type() == QEvent::KeyPress && object == delegate_->Editor())
        return EditorKeyPress(static_cast<QKeyEvent*>(event));
    return QTableView::eventFilter(object, event);
}

bool TStringGrid::edit(const QModelIndex& /*index*/, EditTrigger /*trigger*/, QEvent* /*event*/) {
    // Only the editing rules open the editor (SyncEditor); no trigger of the
    // view's own does.
    return false;
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Going on to the next cell is the grid's business, never the editor's.
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
    if (!closingEditor_) state_.EditorClosed();
    RepaintAll();
    if (editEnded_) editEnded_();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    if (IsModifierKey(event->key())) {
        QTableView::keyPressEvent(event);
        return;
    }
    StringGrid1KeyDown(event->key());
    HandleGridKey(event);
}

void TStringGrid::HandleGridKey(QKeyEvent* event) {
    const GridKey key = ClassifyKey(*event);
    const GridKeyResult result = state_.GridKeyDown(key, ShiftHeld(*event), table_);
    // Keys the grid has no use for go on to the window.
    if (key == GridKey::Other)
        event->ignore();
    else
        event->accept();
    ApplyResult(result, event);
}

void TStringGrid::ApplyResult(const GridKeyResult& result, QKeyEvent* event) {
    SyncView();
    if (result.viewMoves) QTableView::keyPressEvent(event);
    QLineEdit* editor = IsEditorOpen() ? delegate_->Editor() : nullptr;
    if (editor == nullptr) return;
    if (result.typeIntoEditor) {
        QKeyEvent typed(QEvent::KeyPress, event->key(), event->modifiers(), event->text(),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        const QScopedValueRollback guard(typingIntoEditor_, true);
        QCoreApplication::sendEvent(editor, &typed);
    }
    if (result.caretToEnd) {
        editor->deselect();
        editor->end(false);
    }
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Only the left button selects; the right one opens the popup menu.
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) == 0;
    if (plain && index.isValid() &&
        state_.ClickCell(GridCoord{index.column(), CellTableModel::TableRow(index)}, table_)) {
        setFocus(Qt::MouseFocusReason);
        SyncView();
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click has selected the cell; the double-click only switches
    // editing on.
    if (event->button() == Qt::LeftButton) StringGrid1DblClick();
    event->accept();
}

void TStringGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (popup_ != nullptr) popup_->exec(event->globalPos());
    event->accept();
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    RepaintAll();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    RepaintAll();
}

void TStringGrid::SyncView() {
    if (IsEditorOpen()) {
        const bool keep =
            state_.EditorOpen() && delegate_->EditedIndex() == ModelIndex(state_.EditedCell());
        if (!keep) CloseViewEditor();
    }
    SyncSelection();
    SyncEditor();
    RepaintAll();
}

void TStringGrid::CloseViewEditor() {
    if (!IsEditorOpen()) return;
    if (QLineEdit* editor = delegate_->Editor()) {
        const QScopedValueRollback guard(closingEditor_, true);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TStringGrid::SyncSelection() {
    const QScopedValueRollback guard(syncing_, true);
    QItemSelectionModel* selection = selectionModel();
    const int rows = model_->rowCount();
    const int cols = model_->columnCount();
    if (rows == 0 || cols == 0) {
        selection->clear();
        return;
    }
    const auto nearestIndex = [&](GridCoord cell) {
        return model_->index(std::clamp(cell.Row - 1, 0, rows - 1),
                             std::clamp(cell.Col, 0, cols - 1));
    };
    const GridCoord anchor = table_.Anchor();
    const GridCoord current = table_.Current();
    const QModelIndex currentInView = nearestIndex(current);
    if (ModelIndex(current).isValid()) {
        if (currentIndex() != currentInView || viewAnchor_ != anchor) {
            // Makes the anchor the view's start of a Shift extension; an open
            // editor would close on that move.
            if (!IsEditorOpen()) setCurrentIndex(nearestIndex(anchor));
            selection->setCurrentIndex(currentInView, QItemSelectionModel::NoUpdate);
        }
    } else if (!currentIndex().isValid()) {
        // The current cell lies in the header row (or outside): the view keeps
        // the nearest data cell as its own.
        selection->setCurrentIndex(currentInView, QItemSelectionModel::NoUpdate);
    }
    viewAnchor_ = anchor;

    // The view selects the block's data cells; the header draws its own.
    const GridRect block = table_.Selection();
    const int top = std::max(block.Top, 1);
    const int bottom = std::min(block.Bottom, rows);
    const int left = std::max(block.Left, 0);
    const int right = std::min(block.Right, cols - 1);
    QItemSelection wanted;
    if (top <= bottom && left <= right)
        wanted.select(model_->index(top - 1, left), model_->index(bottom - 1, right));
    if (selection->selection() != wanted)
        selection->select(wanted, QItemSelectionModel::ClearAndSelect);
}

void TStringGrid::SyncEditor() {
    if (!state_.EditorOpen() || IsEditorOpen()) return;
    const QModelIndex index = ModelIndex(state_.EditedCell());
    if (!index.isValid()) {
        state_.EditorClosed();
        return;
    }
    scrollTo(index);
    if (!QTableView::edit(index, QAbstractItemView::AllEditTriggers, nullptr)) {
        state_.EditorClosed();
        return;
    }
    if (QLineEdit* editor = delegate_->Editor()) {
        editor->installEventFilter(this);
        if (state_.Caret() == EditorCaret::AtEnd) {
            editor->deselect();
            editor->end(false);
        } else {
            editor->selectAll();
        }
    }
}

void TStringGrid::SelectionFromView() {
    if (syncing_) return;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    const GridCoord cell{current.column(), CellTableModel::TableRow(current)};
    GridCoord anchor = cell;
    // The view's block runs from the anchor to the current cell: the anchor is
    // the corner opposite the current one.
    const QItemSelection selection = selectionModel()->selection();
    if (!selection.isEmpty()) {
        int top = INT_MAX;
        int bottom = INT_MIN;
        int left = INT_MAX;
        int right = INT_MIN;
        for (const QItemSelectionRange& range : selection) {
            top = std::min(top, range.top());
            bottom = std::max(bottom, range.bottom());
            left = std::min(left, range.left());
            right = std::max(right, range.right());
        }
        const int row = current.row();
        const int col = current.column();
        if ((col == left || col == right) && (row == top || row == bottom))
            anchor = GridCoord{col == left ? right : left, (row == top ? bottom : top) + 1};
    }
    table_.SetAnchorAndCurrent(anchor, cell);
    viewAnchor_ = anchor;
    RepaintAll();
}

void TStringGrid::ApplySizes() {
    const QScopedValueRollback guard(syncing_, true);
    header_->setUpdatesEnabled(false);
    for (int c = 0; c < table_.ColCount(); ++c) {
        const int size = SectionSize(table_.ColWidth(c));
        if (header_->sectionSize(c) != size) header_->resizeSection(c, size);
    }
    header_->setUpdatesEnabled(true);
    // Only rows whose height differs from what the view has are touched; after
    // ClearGrid that is none but the grown ones.
    QHeaderView* rows = verticalHeader();
    rows->setUpdatesEnabled(false);
    for (int r = 1; r < table_.RowCount(); ++r)
        ApplyRowHeight(r);
    rows->setUpdatesEnabled(true);
    // The header row's height.
    updateGeometries();
}

void TStringGrid::ColumnResized(int column, int /*oldSize*/, int newSize) {
    if (syncing_ || column >= table_.ColCount()) return;
    const int width = std::max(CellSize(newSize), CellTable::kMinColWidth);
    table_.SetColWidth(column, width);
    if (width != CellSize(newSize)) {
        const QScopedValueRollback guard(syncing_, true);
        header_->resizeSection(column, SectionSize(width));
    }
    // A narrower reference column makes its rows grow at the next paint.
    RepaintAll();
}

void TStringGrid::RepaintAll() {
    viewport()->update();
    header_->viewport()->update();
}

QModelIndex TStringGrid::ModelIndex(GridCoord cell) const {
    if (cell.Row < 1 || cell.Col < 0) return {};
    return model_->index(cell.Row - 1, cell.Col);
}
