// A list's rows as the find bar leaves them: the source model's rows, all of them or only those
// a search accepted, in the source's order. Views, selections and commands see proxy rows; the
// window maps them back to the source before acting. Without a search the rows are the source's
// own and every change of the source passes through as it is; a new search, or a change of the
// source's rows during one, resets the list, which a view of 32,767 rows takes in one step
// where row-by-row removals would cost it a walk over its header for each range.
#pragma once

#include <QAbstractProxyModel>
#include <cstdint>
#include <vector>

namespace ui {

class RowFilterModel final : public QAbstractProxyModel {
    Q_OBJECT
public:
    using QAbstractProxyModel::QAbstractProxyModel;

    void setSourceModel(QAbstractItemModel* source) override;

    // accepted[r]: whether source row r shows. Empty: every row shows.
    void SetAccepted(std::vector<std::uint8_t> accepted);
    void ShowAll() { SetAccepted({}); }
    bool Filtering() const { return filtering_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    void Refilter();  // shown_ from accepted_ and the source's rows

    bool filtering_ = false;
    std::vector<std::uint8_t> accepted_;
    std::vector<int> shown_;  // while filtering: the source rows shown, ascending
};

}  // namespace ui
