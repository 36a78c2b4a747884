// The states the crash loop's writer steps through, so that the test can tell a complete
// state from a mix of two: the stash with k copies of one record (k = 0 .. kStashCycle), the
// database with k entries (k = 0 .. kDatabaseCycle). Each write moves to the next state and
// the last one starts over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/database/item_database.h"
#include "core/import/import_plan.h"

namespace crash_loop {

inline constexpr int kStashCycle = 40;
inline constexpr int kDatabaseCycle = 40;
inline constexpr char kRecordText[] = "1000A0000500F87CEF03";
inline constexpr core::Footprint kRecordSize{1, 1};

// Copy i sits at column i mod 10, row i div 10.
inline int CopyX(int i) { return i % 10; }
inline int CopyY(int i) { return i / 10; }

// The stash file holding copies 0 .. k-1 of kRecordText, each at its own cell.
inline std::vector<std::uint8_t> StashWithCopies(int k) {
    std::vector<std::uint8_t> bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(k & 0xFF), static_cast<std::uint8_t>(k >> 8)};
    for (int i = 0; i < k; ++i) {
        const int x = CopyX(i);
        const int y = CopyY(i);
        const std::uint8_t position = static_cast<std::uint8_t>(x * 4 + (y % 4) * 64);
        const std::uint8_t row = static_cast<std::uint8_t>(0xF8 + y / 4);
        bytes.insert(bytes.end(), {0x10, 0x00, 0xA0, 0x00, 0x05, position, row, 0x7C, 0xEF, 0x03});
    }
    return bytes;
}

// Entries 0 .. k-1, each with its own number in its name.
inline std::vector<core::DatabaseEntry> EntriesUpTo(int k) {
    std::vector<core::DatabaseEntry> entries;
    for (int i = 0; i < k; ++i) {
        entries.push_back({"物品" + std::to_string(i), "1X1", "第" + std::to_string(i) + "件", kRecordText});
    }
    return entries;
}

}  // namespace crash_loop
