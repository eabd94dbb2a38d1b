#pragma once
// Draws the grid's cells and makes its in-place editor.
//
// A cell is filled with the highlight colour when it lies in the table's
// selection, else the window colour; its text is written on one line 2 pixels
// from the left and top edges, clipped. The reference column (CompRefIndex + 1)
// is drawn wrapped at word breaks from the cell's top-left corner; a row too
// low for its wrapped text is grown to exactly the height needed (rows only
// grow, and only painted rows are measured). The current cell gets a dotted
// focus rectangle while the grid has the focus.
//
// The editor is a frameless line edit that writes every change into the cell at
// once, so closing it never loses what was typed.

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class TStringGrid;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit GridDelegate(TStringGrid& grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

    [[nodiscard]] QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The editor made last and the cell it edits; null once it is gone.
    [[nodiscard]] QLineEdit* Editor() const { return editor_.data(); }
    [[nodiscard]] QModelIndex EditedIndex() const { return editedIndex_; }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    void PaintWrapped(QPainter* painter, const QRect& rect, const QString& text,
                      int tableRow) const;

    TStringGrid& grid_;
    mutable QPointer<QLineEdit> editor_;
    mutable QPersistentModelIndex editedIndex_;
};
