#pragma once
// Lays its widgets out left to right, each where the previous one ends, and
// wraps onto further rows when the width runs out. Items of a row are centred
// on the row's height. A caption can be kept on the row of the box it names.

#include <QLayout>
#include <QList>

namespace tallovar {

class FlowLayout : public QLayout {
  public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    void addItem(QLayoutItem* item) override;
    // The widget never ends a row: it wraps together with the next one.
    void KeepWithNext(QWidget* widget);
    // The widget (a divider, whose width may shrink to 0) neither starts nor
    // ends a row: there it gets no room.
    void SetDivider(QWidget* widget);
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    [[nodiscard]] QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

  private:
    // Places the items (when `apply`) and gives the height the rows need.
    int DoLayout(const QRect& rect, bool apply) const;

    [[nodiscard]] bool KeptWithNext(const QLayoutItem* item) const;
    [[nodiscard]] bool IsDivider(const QLayoutItem* item) const;

    QList<QLayoutItem*> items_;
    QList<QWidget*> keptWithNext_;
    QList<QWidget*> dividers_;
};

}  // namespace tallovar
