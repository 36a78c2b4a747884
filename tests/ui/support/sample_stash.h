// A small stash for the grid's tests, with the database that names its records: an armour
// (2X3) at (1, 1), a rune (1X1) at (2, 2) under it, an unknown record at (6, 0) and a rune off
// the grid at (12, 3). Rows 0 to 3 of the stash list, in this order.
#pragma once

#include <QPoint>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/stash/stash_file.h"

namespace testing_support {

inline const std::vector<std::uint8_t> kArmourRecord = {0x10, 0x01, 0xA0, 0x00, 0x05, 0x00, 0x08, 0x22};
inline const std::vector<std::uint8_t> kRuneRecord = {0x10, 0x00, 0xA0, 0x00, 0x05, 0x00, 0xF8, 0x7C, 0xEF, 0x03};
inline const std::vector<std::uint8_t> kUnknownRecord = {0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x08, 0x33};
inline const std::string kNamingDatabase = "伊斯|1X1|6号符文|1000A0000500F87CEF03\r\n铠甲|2X3||1001A00005000822\r\n";

// A stash of the records given, each at its cell, in this order.
inline std::vector<std::uint8_t> StashWith(std::vector<std::pair<const std::vector<std::uint8_t>*, QPoint>> records) {
    std::vector<std::uint8_t> bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(records.size()), 0x00};
    for (const auto& [record, cell] : records) {
        std::vector<std::uint8_t> copy = *record;
        core::EncodePosition(copy, cell.x(), cell.y());
        bytes.insert(bytes.end(), copy.begin(), copy.end());
    }
    return bytes;
}

inline std::vector<std::uint8_t> SampleStash() {
    return StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {2, 2}}, {&kUnknownRecord, {6, 0}}, {&kRuneRecord, {12, 3}}});
}

}  // namespace testing_support
