#pragma once
// Draws the grid's cells and makes its in-place editor, from the style option
// (the view's font, palette and focus, the cell's rectangle) and the model
// (the text and the roles CellTableModel gives for drawing).
//
// A cell is filled with the highlight colour when it lies in the table's
// selection, else the window colour; its text is written on one line 2 pixels
// from the left and top edges, clipped. The reference column is drawn wrapped
// at word breaks from the cell's top-left corner; a cell too low for its
// wrapped text asks for its row to grow to exactly the height needed
// (RowNeedsToGrow; rows only grow, and only painted rows are measured). The
// table's current cell gets a dotted focus rectangle while the view has the
// focus.
//
// The editor is a frameless line edit that writes every change into the cell at
// once, so closing it never loses what was typed. Its keys are left to it and to
// the view, which filters the ones it acts on.

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/grid/WordWrap.h"

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit GridDelegate(QObject* parent = nullptr);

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
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    // Forgets the measured reference lists (the table was reloaded).
    void ForgetMeasures() const { wrapCache_.clear(); }

    // The editor made last, null once it is deleted; the cell it edits, none
    // once the view has let the editor go.
    [[nodiscard]] QLineEdit* Editor() const { return editor_.data(); }
    [[nodiscard]] QModelIndex EditedIndex() const { return editedIndex_; }

  signals:
    // The cell's row is lower than its wrapped text needs; emitted while
    // painting, so the row is best grown once painting is over.
    void RowNeedsToGrow(const QModelIndex& index, int height) const;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    // The wrapped lines of a reference list, measured once per text and width.
    struct Wrapped {
        int Width = 0;
        QString Text;
        std::vector<tallovar::WrappedLine> Lines;
    };

    void PaintWrapped(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index, const QString& text) const;
    [[nodiscard]] const std::vector<tallovar::WrappedLine>& WrappedLines(const QString& text,
                                                                         const QFont& font,
                                                                         int width, int row) const;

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

    mutable std::optional<TextWidths> widths_;
    mutable QPointer<QLineEdit> editor_;
    mutable QPersistentModelIndex editedIndex_;
    mutable std::unordered_map<int, Wrapped> wrapCache_;  // by model row
};
