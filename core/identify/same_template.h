// Records that are copies of one item: the same bytes but for the cell packed into bytes 5
// and 6 (the template rule: byte 5 whole, the low digit of byte 6).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/stash/stash_file.h"

namespace core {

// Every record of items (the file's bytes given) with the same template as items[record], that
// one included, in file order.
std::vector<std::size_t> RecordsWithSameTemplate(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                                                 std::size_t record);

}  // namespace core
