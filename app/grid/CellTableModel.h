#pragma once
// The window's CellTable as a Qt table model. The table's header row is not a
// model row: the grid's header shows it (as the column numbers), so model row
// i is table row i + 1. Cell texts are the locale's 8-bit text. When the
// table's first row is a header, that row's cells are bold (Qt::FontRole) and
// their names join the column numbers in the header labels ("3 Value").
//
// Beside the text, the model tells the grid's delegate how to draw a cell:
// whether it lies in the table's selection, whether it is the table's current
// cell and whether its column is the reference column (CompRefIndex + 1),
// which is drawn wrapped at word breaks. These are read at every paint; the
// view repaints when the selection or CompRefIndex changes.

#include <QAbstractTableModel>
#include <functional>
#include <string_view>

#include "core/table/CellTable.h"

class CellTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // The roles that describe a cell for drawing; each gives a bool.
    enum Role : int {
        WrappedRole = Qt::UserRole,  // in the reference column, drawn wrapped
        SelectedRole,                // in the table's selection
        CurrentRole,                 // the table's current cell
    };

    explicit CellTableModel(tallovar::CellTable& table, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

    // After a command changed the table under the model: counts, cells, all.
    void Reload();
    // After the table's header flag changed: the labels and row 1's font.
    void HeaderRowChanged();

    // A column's header label: its number, then the name, if any.
    [[nodiscard]] static QString ColumnLabel(int col, std::string_view name);

    // Where the reference column comes from (CompRefSpin1); read at every paint.
    void SetCompRefIndexSource(std::function<int()> source) { compRefIndex_ = std::move(source); }
    [[nodiscard]] bool IsWrappedColumn(int col) const;

    // Runs before an edit changes a cell (the window's undo takes its state).
    void SetBeforeEdit(std::function<void()> hook) { beforeEdit_ = std::move(hook); }

    [[nodiscard]] static int TableRow(const QModelIndex& index) { return index.row() + 1; }

  private:
    tallovar::CellTable& table_;
    std::function<int()> compRefIndex_;
    std::function<void()> beforeEdit_;
};
