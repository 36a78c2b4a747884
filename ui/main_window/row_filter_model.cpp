/*
 * A flat proxy that shows either all rows of its source or only those a search accepted. While
 * filtering_ is false, row numbers equal the source's and nothing is stored per row. During a
 * search, shown_ holds the source rows on display in ascending order, and both mappings go through
 * it. Refilter rebuilds shown_ and must run inside a model reset, since it changes the row count
 * without telling the views.
 */
#include "ui/main_window/row_filter_model.h"

#include <algorithm>

namespace ui {

void RowFilterModel::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    // Cuts every connection from the old source to this model; otherwise its later changes would
    // still reset or shift the rows shown here.
    if (sourceModel()) disconnect(sourceModel(), nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    Refilter();
    endResetModel();
    if (!source) return;

    // Without a search, the source's changes pass through row for row; during one, a change of
    // rows resets the list (rows a search has not judged show until the next search).
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // Comes before endResetModel(), because views read the new row count as soon as the reset
        // ends.
        Refilter();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
        // The branch taken here must match the one in rowsInserted below, as each begin call needs
        // its own end call. filtering_ therefore must not change between the two signals; removal
        // works the same way.
        if (filtering_) beginResetModel();
        else beginInsertRows({}, first, last);
    });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!filtering_) {
            endInsertRows();
            return;
        }
        Refilter();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (filtering_) beginResetModel();
        else beginRemoveRows({}, first, last);
    });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!filtering_) {
            endRemoveRows();
            return;
        }
        Refilter();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (!filtering_) {
            emit dataChanged(index(from.row(), from.column()), index(to.row(), to.column()));
        } else if (!shown_.empty()) {
            // The changed source rows may be scattered over the filtered list or missing from it,
            // so all shown rows are reported as changed. With none shown there is no valid index
            // to report.
            emit dataChanged(index(0, from.column()), index(static_cast<int>(shown_.size()) - 1, to.column()));
        }
    });
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    // A new order in the source is passed on as a reset, which spares this model from remapping
    // persistent indexes.
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
        Refilter();
        endResetModel();
    });
}

// Takes one byte per source row, non-zero meaning shown. An empty vector ends the search, while a
// vector of zeros is a search without a hit and shows no rows.
void RowFilterModel::SetAccepted(std::vector<std::uint8_t> accepted) {
    // Nothing was filtered and nothing will be, so the views are spared a reset that would cost
    // them their selection.
    if (accepted.empty() && !filtering_) return;
    beginResetModel();
    accepted_ = std::move(accepted);
    filtering_ = !accepted_.empty();
    Refilter();
    endResetModel();
}

void RowFilterModel::Refilter() {
    shown_.clear();
    if (!filtering_ || !sourceModel()) return;
    const int rows = sourceModel()->rowCount();
    for (int row = 0; row < rows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        // Rows beyond the end of the flags count as accepted: flags 1, 0, 0, 1 over five source
        // rows give shown_ = 0, 3, 4.
        if (r >= accepted_.size() || accepted_[r] != 0) shown_.push_back(row);
    }
}

QModelIndex RowFilterModel::index(int row, int column, const QModelIndex& parent) const {
    // Indexes exist only at the top level and within the current, possibly filtered, row count.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return createIndex(row, column);
}

QModelIndex RowFilterModel::parent(const QModelIndex&) const { return {}; }

int RowFilterModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !sourceModel()) return 0;
    return filtering_ ? static_cast<int>(shown_.size()) : sourceModel()->rowCount();
}

int RowFilterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex RowFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel()) return {};
    // With shown_ = 0, 3, 4, proxy row 1 leads to source row 3.
    const int row = filtering_ ? shown_[static_cast<std::size_t>(proxyIndex.row())] : proxyIndex.row();
    return sourceModel()->index(row, proxyIndex.column());
}

QModelIndex RowFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid()) return {};
    if (!filtering_) return index(sourceIndex.row(), sourceIndex.column());
    // The binary search relies on the ascending order Refilter produces. It finds the first shown
    // row not below the wanted one, so the equality check is needed: with 0, 3, 4 a search for row
    // 2 stops at 3, and the hidden row gets an invalid index.
    const auto found = std::lower_bound(shown_.begin(), shown_.end(), sourceIndex.row());
    if (found == shown_.end() || *found != sourceIndex.row()) return {};
    return index(static_cast<int>(found - shown_.begin()), sourceIndex.column());
}

}  // namespace ui
