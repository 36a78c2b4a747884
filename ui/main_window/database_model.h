// The item database list's model: the database's entries as views into the text read from
// the file, shown as the four columns of DatabaseColumns. Rows keep the file's order.
#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QMimeData>
#include <optional>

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
    // Written under each row's tooltip, when it gives anything: where the entry is in the stash.
    void SetToolTipSource(std::function<QString(std::size_t entry)> source) { toolTipSource_ = std::move(source); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A row dragged out of the list carries its entry's index, under this window's own type.
    static const QString kEntryMimeType;
    // The entry index a drag carries; nothing for anything else.
    static std::optional<std::size_t> EntryIndexIn(const QMimeData* data);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    core::EntryTable rows_;
    std::function<QString(std::size_t entry)> toolTipSource_;
};

}  // namespace ui
