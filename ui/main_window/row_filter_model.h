// A list's rows as the find bar leaves them: the source model's rows, all of them or only those
// a search accepted, in the source's order. Views, selections and commands see proxy rows;
// the window maps them back to the source before acting.
#pragma once

#include <QSortFilterProxyModel>
#include <cstdint>
#include <vector>

namespace ui {

class RowFilterModel final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // accepted[r]: whether source row r shows; rows past its end show. Empty: every row shows.
    void SetAccepted(std::vector<std::uint8_t> accepted);
    void ShowAll() { SetAccepted({}); }
    bool Filtering() const { return !accepted_.empty(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::vector<std::uint8_t> accepted_;
};

}  // namespace ui
