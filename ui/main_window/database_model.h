// The item database list's model: the database's entries as views into the text read from
// the file, shown as the four columns of DatabaseColumns. Rows keep the file's order.
#pragma once

#include <QAbstractTableModel>

#include "core/database/entry_table.h"

namespace ui {

class DatabaseModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    const core::EntryTable& Rows() const { return rows_; }

    void SetRows(core::EntryTable rows);
    void Clear() { SetRows({}); }
    void Append(const core::DatabaseEntry& entry);
    void Remove(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    core::EntryTable rows_;
};

}  // namespace ui
