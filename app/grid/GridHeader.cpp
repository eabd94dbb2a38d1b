/*
 * Paints each header section itself. The style draws the raised frame with its text cleared, the
 * section is filled with the highlight where the table's selection covers row 0 in that column,
 * and then the model's label is written fitted to the width. The height comes from the table's row
 * 0 plus the grid line, and columns keep a minimum width the user can still grab.
 */
#include "app/grid/GridHeader.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionHeader>

#include "app/grid/GridMetrics.h"

GridHeader::GridHeader(const tallovar::CellTable& table, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), table_(table) {
    setSectionResizeMode(QHeaderView::Interactive);
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    // Never so narrow that the border can no longer be caught.
    setMinimumSectionSize(SectionSize(tallovar::CellTable::kMinColWidth));
    setDefaultSectionSize(SectionSize(tallovar::CellTable::kDefaultColWidth));
}

QSize GridHeader::sizeHint() const {
    // The height is row 0's height plus the one-pixel grid line; the width is the sections' total
    // length.
    return QSize(length(), SectionSize(table_.RowHeight(0)));
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const tallovar::GridRect block = table_.Selection();
    // Example: a block with Top 0, Bottom 3, Left 1, Right 2 highlights sections 1 and 2.
    const bool selected = block.Top <= 0 && block.Bottom >= 0 && block.Left <= logicalIndex &&
                          logicalIndex <= block.Right;

    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.state |= QStyle::State_Raised;
    if (isEnabled()) option.state |= QStyle::State_Enabled;
    if (window()->isActiveWindow()) option.state |= QStyle::State_Active;
    option.position = QStyleOptionHeader::Middle;
    // The style writes no label; the label is drawn below at its own offset, after a possible
    // highlight fill.
    option.text.clear();
    if (selected) {
        const QBrush highlight = palette().brush(QPalette::Active, QPalette::Highlight);
        option.palette.setBrush(QPalette::Button, highlight);
        option.palette.setBrush(QPalette::Window, highlight);
    }
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    if (selected) painter->fillRect(rect.adjusted(0, 0, -1, -1), option.palette.button());

    // The number sits 2 pixels below the top edge, centred, clipped to the cell.
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::Active,
                                    selected ? QPalette::HighlightedText : QPalette::ButtonText));
    const QRect textRect(rect.left(), rect.top() + kTextOffset, rect.width(),
                         rect.height() - kTextOffset);
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                      FittedLabel(logicalIndex, rect.width()));
    painter->restore();
}

QString GridHeader::FittedLabel(int logicalIndex, int width) const {
    const QString number = QString::number(logicalIndex);
    const QString label =
        model() != nullptr ? model()->headerData(logicalIndex, orientation()).toString() : number;
    // A label no longer than its number carries no name, so the number alone is shown. The same
    // holds when there is no model.
    if (label.size() <= number.size()) return number;
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(label) <= width) return label;
    // Only the rest of the label, the space and the name, is elided, into the width left after the
    // number. For example, a 60-pixel section with a 7-pixel number leaves 53 pixels for the name.
    return number + metrics.elidedText(label.sliced(number.size()), Qt::ElideRight,
                                       width - metrics.horizontalAdvance(number));
}
