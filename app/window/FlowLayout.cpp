/*
 * Places its items left to right at their size hints and wraps onto new rows when the width runs
 * out. It also reports the height a given width needs, so a parent can size it. DoLayout both
 * measures and places: setGeometry calls it to move items, and heightForWidth calls it only to
 * measure. Two widget lists, filled by KeepWithNext and SetDivider, bend the wrapping: a kept
 * widget pulls the next one onto its row, and a divider at a row's start or end gets zero width.
 * The layout owns its items and deletes them when destroyed.
 */
#include "app/window/FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace tallovar {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {
    // Items sit edge to edge; DoLayout adds no spacing of its own either.
    setSpacing(0);
}

FlowLayout::~FlowLayout() {
    // takeAt removes each item from items_, so the loop ends once the list is empty.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

void FlowLayout::KeepWithNext(QWidget* widget) {
    keptWithNext_.append(widget);
}

void FlowLayout::SetDivider(QWidget* widget) {
    dividers_.append(widget);
}

bool FlowLayout::IsDivider(const QLayoutItem* item) const {
    return item->widget() != nullptr && dividers_.contains(item->widget());
}

bool FlowLayout::KeptWithNext(const QLayoutItem* item) const {
    return item->widget() != nullptr && keptWithNext_.contains(item->widget());
}

int FlowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    // It never asks for more than its hints; any extra width is left empty.
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // The zero height is ignored: only the width matters for where rows wrap, and the return value
    // is the rows' total height plus margins.
    return DoLayout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // The widest item on a row of its own, a caption with its box counting as
    // one: narrower, a box would be cut off.
    QSize size;
    int run = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        run += item->sizeHint().width();
        // For example a caption 60 wide kept with a box 80 wide gives a run of 140, which becomes
        // the minimum width.
        size = size.expandedTo(QSize(run, item->sizeHint().height()));
        if (!KeptWithNext(item)) run = 0;
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything on one row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    DoLayout(rect, true);
}

int FlowLayout::DoLayout(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins margins = contentsMargins();

    // Split into rows first: each row's height centres its items.
    QList<QList<QLayoutItem*>> rows(1);
    QList<QLayoutItem*> dropped;
    int x = area.x();
    for (qsizetype i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty()) continue;  // a hidden widget takes no room
        const int itemWidth = item->sizeHint().width();
        // A caption needs room for its box as well.
        int neededWidth = itemWidth;
        // Walks the chain of kept widgets from i onward: a caption 60 wide before a box 80 wide
        // needs 140, though only 60 is placed now.
        for (qsizetype j = i; j + 1 < items_.size() && KeptWithNext(items_[j]); ++j)
            neededWidth += items_[j + 1]->sizeHint().width();
        // A widget that follows a kept one never wraps, so the pair stays on one row even if it
        // overflows.
        const bool keptOn = i > 0 && KeptWithNext(items_[i - 1]);
        // area.right()+1 is the first x past the area; an empty row never wraps, so an item wider
        // than the area sits alone on its row.
        if (!keptOn && x + neededWidth > area.right() + 1 && !rows.back().isEmpty()) {
            rows.append(QList<QLayoutItem*>());
            x = area.x();
        }
        if (IsDivider(item) && rows.back().isEmpty()) {
            dropped.append(item);  // it would start the row
            continue;
        }
        rows.back().append(item);
        x += itemWidth;
    }
    for (QList<QLayoutItem*>& row : rows) {
        while (!row.isEmpty() && IsDivider(row.back()))
            dropped.append(row.takeLast());  // it would end the row
    }
    // Dividers left out get zero width at the area's corner, so they keep no old on-screen
    // position.
    if (apply)
        for (QLayoutItem* item : dropped)
            item->setGeometry(QRect(area.topLeft(), QSize(0, item->sizeHint().height())));

    int y = area.y();
    for (const QList<QLayoutItem*>& row : rows) {
        int rowHeight = 0;
        for (const QLayoutItem* item : row)
            rowHeight = std::max(rowHeight, item->sizeHint().height());
        x = area.x();
        for (QLayoutItem* item : row) {
            const QSize hint = item->sizeHint();
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (rowHeight - hint.height()) / 2), hint));
            x += hint.width();
        }
        y += rowHeight;
    }
    // Measured from the rect's top, so the top margin (area.y() minus rect.y()) and the bottom
    // margin are both included.
    return y - rect.y() + margins.bottom();
}

}  // namespace tallovar
