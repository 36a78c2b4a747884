#include "ui/main_window/database_model.h"

#include "ui/main_window/list_columns.h"

namespace ui {

void DatabaseModel::SetRows(core::EntryTable rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void DatabaseModel::Append(const core::DatabaseEntry& entry) {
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
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DatabaseModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : DatabaseColumns::kColumnCount;
}

QVariant DatabaseModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return DatabaseColumns::Text(rows_[static_cast<std::size_t>(index.row())], index.column());
}

QVariant DatabaseModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= DatabaseColumns::kColumnCount) return {};
    return DatabaseColumns::Header(section);
}

}  // namespace ui
