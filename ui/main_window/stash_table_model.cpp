/*
 * Serves a snapshot's records to a table through rows_, a list of record indices that alone
 * decides what is listed. Everything about a row is looked up through RecordAt in the shared
 * snapshot, which is never changed here. Rows exist only while a snapshot is held, so Item
 * dereferences it untested.
 */
#include "ui/main_window/stash_table_model.h"

#include <algorithm>
#include <numeric>

#include "ui/main_window/list_columns.h"

namespace ui {

void StashTableModel::SetSnapshot(core::SnapshotPtr snapshot, bool listRecords) {
    beginResetModel();
    snapshot_ = std::move(snapshot);
    rows_.clear();
    if (listRecords && snapshot_) {
        rows_.resize(snapshot_->Scan.Items.size());
        // Row n starts out as record n; this ascending order is what RowOf searches by.
        std::iota(rows_.begin(), rows_.end(), std::uint32_t{0});
    }
    endResetModel();
}

void StashTableModel::Clear() { SetSnapshot(nullptr, false); }

const core::StashItem& StashTableModel::Item(int row) const { return snapshot_->Scan.Items[RecordAt(row)]; }

// A binary search, valid because removals keep the order. With rows 0, 2, 3 left, record 3 is row
// 2, while record 1 lands on 2, differs, and gives nothing.
std::optional<int> StashTableModel::RowOf(std::size_t record) const {
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), record);
    if (found == rows_.end() || *found != record) return std::nullopt;
    return static_cast<int>(found - rows_.begin());
}

std::string StashTableModel::ItemHex(int row) const { return core::ItemHex(snapshot_->Bytes, Item(row)); }

void StashTableModel::Remove(int row) {
    // A row out of range is ignored, before beginRemoveRows could announce a removal that never
    // comes.
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

int StashTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int StashTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : StashColumns::kColumnCount;
}

QVariant StashTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // Without a source, a tooltip request falls through to the cell's own text.
    if (role == Qt::ToolTipRole && toolTipSource_) return toolTipSource_(RecordAt(index.row()));
    const core::StashItem& item = Item(index.row());
    return StashColumns::Text(core::ItemBytes(snapshot_->Bytes, item), item, index.column());
}

QVariant StashTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= StashColumns::kColumnCount) return {};
    return StashColumns::Header(section);
}

}  // namespace ui
