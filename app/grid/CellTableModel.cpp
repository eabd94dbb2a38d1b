/*
 * Shows a CellTable in a Qt view, mapping view rows to table rows through TableRow. Besides text,
 * it serves custom roles for the wrapped column, the selection block and the current cell, all
 * read from the table rather than from the view. Edits go through setData, which calls beforeEdit_
 * only when the text actually changes. Reload and HeaderRowChanged tell the views about changes
 * made to the table outside the model.
 */
#include "app/grid/CellTableModel.h"

#include <QFont>
#include <algorithm>

CellTableModel::CellTableModel(tallovar::CellTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

int CellTableModel::rowCount(const QModelIndex& parent) const {
    // One row fewer than RowCount(), and never below zero when the table has no rows.
    return parent.isValid() ? 0 : std::max(0, table_.RowCount() - 1);
}

int CellTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.ColCount();
}

QVariant CellTableModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::FontRole) {
        // Bold only for view row 0, and only while the header flag is on.
        if (index.row() != 0 || !table_.FirstRowIsHeader()) return {};
        // Only the weight: the grid's own font gives the rest.
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    // Unhandled roles return empty before the index is even checked.
    if (!text && role != WrappedRole && role != SelectedRole && role != CurrentRole) return {};
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const tallovar::GridCoord cell{index.column(), TableRow(index)};
    if (role == WrappedRole) return IsWrappedColumn(cell.Col);
    if (role == SelectedRole) {
        const tallovar::GridRect block = table_.Selection();
        // An inclusive test. A block with Left 2, Right 4, Top 1 and Bottom 3 holds cell column 3,
        // row 2, and also holds its own corners.
        return block.Left <= cell.Col && cell.Col <= block.Right && block.Top <= cell.Row &&
               cell.Row <= block.Bottom;
    }
    if (role == CurrentRole) return table_.Current() == cell;
    const std::string_view bytes = table_.CellView(cell.Col, cell.Row);
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool CellTableModel::IsWrappedColumn(int col) const {
    const int compRefIndex = compRefIndex_ ? compRefIndex_() : 0;
    // The column after compRefIndex_ wraps, which is column 1 when no function is set. Widening to
    // long long keeps the +1 from overflowing int.
    return static_cast<long long>(compRefIndex) + 1 == col;
}

bool CellTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    const QByteArray text = value.toString().toLocal8Bit();
    const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
    // Unchanged text reports success without calling beforeEdit_ or emitting any signal.
    if (table_.CellView(index.column(), TableRow(index)) == bytes) return true;
    if (beforeEdit_) beforeEdit_();
    table_.SetCell(index.column(), TableRow(index), bytes);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // Editing view row 0 with the flag on changes the names that headerData shows, so the header
    // is told as well.
    if (index.row() == 0 && table_.FirstRowIsHeader())
        emit headerDataChanged(Qt::Horizontal, index.column(), index.column());
    return true;
}

Qt::ItemFlags CellTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant CellTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The header row shows the column numbers whatever its cells hold; the
    // names come from row 1 when it is a header.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    // Without the header flag, or for a negative section, the label is the number alone.
    if (!table_.FirstRowIsHeader() || section < 0) return QString::number(section);
    return ColumnLabel(section, table_.CellView(section, 1));
}

void CellTableModel::Reload() {
    // The model keeps no copy of the cells, so an empty reset is enough to make views read the
    // table again.
    beginResetModel();
    endResetModel();
}

void CellTableModel::HeaderRowChanged() {
    if (columnCount() == 0) return;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // Only the font role changes for the first view row, since the bold weight follows the header
    // flag.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(0, columnCount() - 1), {Qt::FontRole});
}

QString CellTableModel::ColumnLabel(int col, std::string_view name) {
    // Column 3 named "Designator" gives "3 Designator". An empty name gives "3".
    QString label = QString::number(col);
    if (!name.empty())
        label += QLatin1Char(' ') +
                 QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
    return label;
}
