// The stash list over the opened file's bytes. A row stands for one record of the snapshot,
// by its index in the scan; rows keep file order, and "删除列表项" removes rows without touching
// the records, so row and record numbers part once a row is gone. The hex of a record is made
// in data(), for the rows the view shows, never for the whole file at once.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/stash/stash_snapshot.h"

namespace ui {

class StashTableModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The list shows the snapshot's records when listRecords holds, and no row otherwise; the
    // snapshot is kept either way, for the grid and the commands.
    void SetSnapshot(core::SnapshotPtr snapshot, bool listRecords);
    void Clear();
    const core::SnapshotPtr& Snapshot() const { return snapshot_; }

    // The record a row stands for: its index in the scan's items, and the item.
    std::size_t RecordAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const core::StashItem& Item(int row) const;
    // The row of a record; nothing when its row was removed or it is not listed.
    std::optional<int> RowOf(std::size_t record) const;
    // The record's whole hex, however long.
    std::string ItemHex(int row) const;

    void Remove(int row);

    // The tooltip of a record's row; without one, rows show their cells' texts.
    void SetToolTipSource(std::function<QString(std::size_t record)> source) { toolTipSource_ = std::move(source); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    core::SnapshotPtr snapshot_;
    std::vector<std::uint32_t> rows_;  // record indices, ascending
    std::function<QString(std::size_t record)> toolTipSource_;
};

}  // namespace ui
