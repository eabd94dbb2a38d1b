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

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/WordWrap.h"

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

    // Forgets the measured reference lists (the table was reloaded).
    void ForgetMeasures() const { wrapCache_.clear(); }

    // The editor made last and the cell it edits; null once it is gone.
    [[nodiscard]] QLineEdit* Editor() const { return editor_.data(); }
    [[nodiscard]] QModelIndex EditedIndex() const { return editedIndex_; }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    // The wrapped lines of a reference list, measured once per text and width.
    struct Wrapped {
        int Width = 0;
        QString Text;
        std::vector<tallovar::WrappedLine> Lines;
    };

    void PaintWrapped(QPainter* painter, const QRect& rect, const QString& text,
                      int tableRow) const;
    [[nodiscard]] const std::vector<tallovar::WrappedLine>& WrappedLines(const QString& text,
                                                                         int width,
                                                                         int tableRow) const;

    // Text widths in the grid's font; Latin-1 text is summed from a table of
    // advances, the rest is measured.
    class TextWidths {
      public:
        explicit TextWidths(const QFont& font);
        [[nodiscard]] const QFont& Font() const { return font_; }
        [[nodiscard]] int operator()(QStringView text) const;

      private:
        QFont font_;
        QFontMetricsF metrics_;
        std::array<qreal, 256> latin1_{};
    };

    TStringGrid& grid_;
    mutable std::optional<TextWidths> widths_;
    mutable QPointer<QLineEdit> editor_;
    mutable QPersistentModelIndex editedIndex_;
    mutable std::unordered_map<int, Wrapped> wrapCache_;  // by table row
};
