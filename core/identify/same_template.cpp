#include "core/identify/same_template.h"

#include <algorithm>

namespace core {
namespace {

// Equal but for byte 5 and the low digit of byte 6.
bool SameTemplate(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i == 5) continue;
        if (i == 6 ? (a[i] & 0xF0) != (b[i] & 0xF0) : a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<std::size_t> RecordsWithSameTemplate(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                                                 std::size_t record) {
    std::vector<std::size_t> same;
    if (record >= items.size()) return same;
    const std::span<const std::uint8_t> wanted = ItemBytes(bytes, items[record]);
    for (std::size_t r = 0; r < items.size(); ++r) {
        // Sizes first: most records of another item differ there already.
        if (items[r].Size == wanted.size() && SameTemplate(ItemBytes(bytes, items[r]), wanted)) same.push_back(r);
    }
    return same;
}

}  // namespace core
