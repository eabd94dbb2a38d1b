#pragma once
// The window's CellTable as a Qt table model. The table's header row is not a
// model row: the grid's header shows it (as the column numbers), so model row
// i is table row i + 1. Cell texts are the locale's 8-bit text. When the
// table's first row is a header, that row's cells are bold (Qt::FontRole) and
// their names join the column numbers in the header labels ("3 Value").

#include <QAbstractTableModel>
#include <functional>
#include <string_view>

#include "core/CellTable.h"

class CellTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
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

    // Runs before an edit changes a cell (the window's undo takes its state).
    void SetBeforeEdit(std::function<void()> hook) { beforeEdit_ = std::move(hook); }

    [[nodiscard]] static int TableRow(const QModelIndex& index) { return index.row() + 1; }

  private:
    tallovar::CellTable& table_;
    std::function<void()> beforeEdit_;
};
