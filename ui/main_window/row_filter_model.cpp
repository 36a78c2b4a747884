#include "ui/main_window/row_filter_model.h"

namespace ui {

void RowFilterModel::SetAccepted(std::vector<std::uint8_t> accepted) {
    if (accepted.empty() && accepted_.empty()) return;
    accepted_ = std::move(accepted);
    invalidateRowsFilter();
}

bool RowFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto row = static_cast<std::size_t>(sourceRow);
    return row >= accepted_.size() || accepted_[row] != 0;
}

}  // namespace ui
