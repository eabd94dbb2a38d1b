#include "app/grid/GridDelegate.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/grid/CellTableModel.h"
#include "app/grid/GridMetrics.h"
#include "app/grid/WordWrap.h"

namespace {

// The start of a one-line text that can show in a cell of the given width: no
// character is narrower than a pixel, so nothing beyond that many can be seen.
QString VisiblePart(const QString& text, int width) {
    const qsizetype limit = std::max(64, width + kTextOffset);
    return text.size() <= limit ? text : text.left(limit);
}

void DrawFocusRect(QPainter* painter, const QRect& rect, const QColor& color) {
    QPen pen(color, 0);
    pen.setDashPattern({1.0, 1.0});
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

// The part of the view's viewport the cell may show in; a tall row reaches far
// beyond it.
QRect VisibleArea(const QStyleOptionViewItem& option) {
    const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
    return view != nullptr ? view->viewport()->rect() : option.rect;
}

}  // namespace

GridDelegate::GridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // The open editor covers its cell; the cell under it is not painted.
    if (index == editedIndex_) return;

    const QRect& rect = option.rect;
    const bool selected = index.data(CellTableModel::SelectedRole).toBool();
    const QPalette& palette = option.palette;
    const QColor background =
        palette.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base);
    const QColor foreground =
        palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);

    // The model marks the names of a header row bold; the view's font gives
    // the rest.
    QFont font = option.font;
    if (const QVariant marked = index.data(Qt::FontRole); marked.isValid())
        font = qvariant_cast<QFont>(marked).resolve(font);

    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->fillRect(rect, background);
    painter->setFont(font);
    painter->setPen(foreground);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        if (index.data(CellTableModel::WrappedRole).toBool()) {
            PaintWrapped(painter, option, index, text);
        } else {
            const QFontMetrics metrics(font);
            painter->drawText(
                QPoint(rect.left() + kTextOffset, rect.top() + kTextOffset + metrics.ascent()),
                VisiblePart(text, rect.width()));
        }
    }
    const bool viewFocused = option.widget != nullptr && option.widget->hasFocus();
    if (viewFocused && index.data(CellTableModel::CurrentRole).toBool())
        DrawFocusRect(painter, rect, foreground);
    painter->restore();
}

void GridDelegate::PaintWrapped(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index, const QString& text) const {
    // Measured in the view's own font, the bold of a header row aside.
    const QRect& rect = option.rect;
    const QFontMetrics metrics(option.font);
    const std::vector<tallovar::WrappedLine>& lines =
        WrappedLines(text, option.font, rect.width(), index.row());
    const int lineHeight = metrics.height();
    // A row cannot be taller than the view's largest section; the lines below
    // that stay unseen.
    const int needed = static_cast<int>(
        std::min<long long>(static_cast<long long>(lines.size()) * lineHeight, kMaxCellSize));
    if (rect.height() < needed) {
        // Drawn again at the new height.
        emit RowNeedsToGrow(index, needed);
        return;
    }
    // From the top-left corner, without the offset of the one-line texts. Only
    // the lines in sight are drawn: a long list makes a row far taller than
    // the view.
    const QRect shown = rect.intersected(VisibleArea(option));
    if (shown.isEmpty()) return;
    const long long first = std::max<long long>(0, (shown.top() - rect.top()) / lineHeight);
    const long long last = std::min<long long>(static_cast<long long>(lines.size()) - 1,
                                               (shown.bottom() - rect.top()) / lineHeight);
    for (long long i = first; i <= last; ++i) {
        const tallovar::WrappedLine& line = lines[static_cast<std::size_t>(i)];
        const long long top = rect.top() + i * lineHeight;
        painter->drawText(QPoint(rect.left(), static_cast<int>(top) + metrics.ascent()),
                          text.sliced(line.Start, line.Length));
    }
}

const std::vector<tallovar::WrappedLine>& GridDelegate::WrappedLines(const QString& text,
                                                                     const QFont& font, int width,
                                                                     int row) const {
    // Long reference lists take milliseconds to measure, and a row is painted
    // again and again while it is in view.
    constexpr std::size_t kMaxRemembered = 1024;
    const auto found = wrapCache_.find(row);
    if (found != wrapCache_.end() && found->second.Width == width && found->second.Text == text)
        return found->second.Lines;
    if (wrapCache_.size() >= kMaxRemembered) wrapCache_.clear();
    if (!widths_ || widths_->Font() != font) widths_.emplace(font);
    Wrapped& entry = wrapCache_[row];
    entry.Width = width;
    entry.Text = text;
    entry.Lines = tallovar::WrapWords(text, width, *widths_);
    return entry.Lines;
}

GridDelegate::TextWidths::TextWidths(const QFont& font) : font_(font), metrics_(font) {
    for (std::size_t c = 0; c < latin1_.size(); ++c)
        latin1_[c] = metrics_.horizontalAdvance(QChar(static_cast<char16_t>(c)));
}

int GridDelegate::TextWidths::operator()(QStringView text) const {
    qreal width = 0;
    for (const QChar c : text) {
        if (c.unicode() >= latin1_.size())
            return static_cast<int>(std::ceil(metrics_.horizontalAdvance(text.toString())));
        width += latin1_[c.unicode()];
    }
    return static_cast<int>(std::ceil(width - 1e-6));
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& /*option*/,
                             const QModelIndex& /*index*/) const {
    // Row heights and column widths come from the table, never from contents.
    return QSize(tallovar::CellTable::kDefaultColWidth, tallovar::CellTable::kDefaultRowHeight);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(option.font);
    // The text stays where the cell showed it: 2 pixels from the left and top.
    editor->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    editor->setTextMargins(0, 1, 0, 0);
    // Every change goes into the cell at once.
    auto* self = const_cast<GridDelegate*>(this);
    connect(editor, &QLineEdit::textEdited, self,
            [self, editor] { emit self->commitData(editor); });
    editor_ = editor;
    editedIndex_ = index;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Called again after each change the editor itself wrote; setting the same
    // text would move the caret.
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (edit->text() != text) edit->setText(text);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& /*index*/) const {
    editor->setGeometry(option.rect);
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // The view has let the editor go: its cell is painted again.
    if (editor == editor_) editedIndex_ = QPersistentModelIndex();
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    // Keys are the editor's own text editing, or the view's (it filters the
    // editor's keys itself); none closes the editor here.
    if (event->type() == QEvent::KeyPress) return false;
    return QStyledItemDelegate::eventFilter(object, event);
}
