/*
 * Serves a flat table of database entries to Qt's views and lets a row be dragged out as its
 * index. Changes to the rows go through the begin/end calls, which keep attached views and their
 * selections in step. A drag writes the row number as text in mimeData, and EntryIndexIn reads it
 * back at the drop.
 */
#include "ui/main_window/database_model.h"

#include "ui/main_window/list_columns.h"

namespace ui {

void DatabaseModel::SetRows(core::EntryTable rows) {
    // A reset makes views drop their indexes and read everything again, as none of the old rows
    // need survive.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void DatabaseModel::Append(const core::DatabaseEntry& entry) {
    // The count before the append is the new row's index; beginInsertRows must be told it while
    // the table is still unchanged.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    rows_.Append(entry);
    endInsertRows();
}

void DatabaseModel::Remove(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.Erase(static_cast<std::size_t>(row));
    endRemoveRows();
}

int DatabaseModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DatabaseModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : DatabaseColumns::kColumnCount;
}

QVariant DatabaseModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const QString text = DatabaseColumns::Text(rows_[row], index.column());
    // The tooltip repeats the cell's text, useful when a column cuts it short, and adds the
    // source's lines below when there are any.
    if (role == Qt::DisplayRole || !toolTipSource_) return text;
    const QString more = toolTipSource_(row);
    return more.isEmpty() ? text : text + QLatin1Char('\n') + more;
}

QVariant DatabaseModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= DatabaseColumns::kColumnCount) return {};
    return DatabaseColumns::Header(section);
}

const QString DatabaseModel::kEntryMimeType = QStringLiteral("application/x-qx7-database-entry");

// The number is returned as parsed, without comparing it with the row count, so a caller must do
// that before indexing.
std::optional<std::size_t> DatabaseModel::EntryIndexIn(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(kEntryMimeType)) return std::nullopt;
    bool ok = false;
    const qulonglong index = data->data(kEntryMimeType).toULongLong(&ok);
    if (!ok) return std::nullopt;
    return static_cast<std::size_t>(index);
}

Qt::ItemFlags DatabaseModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList DatabaseModel::mimeTypes() const { return {kEntryMimeType}; }

QMimeData* DatabaseModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !indexes.front().isValid()) return nullptr;
    auto* data = new QMimeData;
    // One index is enough: the cells of a selected row share its number. Row 12 travels as the
    // text "12".
    data->setData(kEntryMimeType, QByteArray::number(indexes.front().row()));
    return data;
}

}  // namespace ui
