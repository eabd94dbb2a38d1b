#pragma once
// The grid's header row: the model's column labels centred (the numbers 0, 1,
// 2 ..., with the names of a header row after them), whatever the header
// cells hold, drawn as selected where the table's selection reaches into row
// 0. Its height is the table's height of row 0; its column borders can be
// dragged.

#include <QHeaderView>

#include "core/table/CellTable.h"

class GridHeader : public QHeaderView {
    Q_OBJECT

  public:
    explicit GridHeader(const tallovar::CellTable& table, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

  private:
    // The label as it fits: a name too long for the width is cut short, the
    // number never.
    [[nodiscard]] QString FittedLabel(int logicalIndex, int width) const;

    const tallovar::CellTable& table_;
};
