// A read-only table model over a std::vector of plain records. Columns come from a traits
// type:  static constexpr int kColumnCount;  static QString Header(int column);
//        static QString Text(const Record&, int column);
// Rows keep the order in which they were added; nothing sorts them.
#pragma once

#include <QAbstractTableModel>
#include <vector>

namespace ui {

template <typename Record, typename Columns>
class RecordTableModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    const std::vector<Record>& Rows() const { return rows_; }

    void SetRows(std::vector<Record> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    void Clear() { SetRows({}); }

    void Append(Record record) {
        const int row = static_cast<int>(rows_.size());
        beginInsertRows(QModelIndex(), row, row);
        rows_.push_back(std::move(record));
        endInsertRows();
    }

    void Remove(int row) {
        if (row < 0 || row >= rowCount()) return;
        beginRemoveRows(QModelIndex(), row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : Columns::kColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        return Columns::Text(rows_[static_cast<std::size_t>(index.row())], index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        if (section < 0 || section >= Columns::kColumnCount) return {};
        return Columns::Header(section);
    }

private:
    std::vector<Record> rows_;
};

}  // namespace ui
