// Stash files made for the benchmarks, from a fixed seed so every run measures the same bytes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/database/item_database.h"
#include "core/import/import_plan.h"
#include "core/stash/stash_file.h"

namespace bench_samples {

// The largest stash the tool handles: 32,767 records of 20 to 60 bytes at cells of the
// 10 x 10 grid. Only record starts hold the byte 0x10, so the scan finds exactly these records.
inline std::vector<std::uint8_t> RealisticLargestStash(int records = core::kMaxRecordCount) {
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> length(20, 60);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> cell(0, 9);
    std::vector<std::uint8_t> bytes = {core::kMarkFirst, core::kMarkSecond, static_cast<std::uint8_t>(records & 0xFF),
                                       static_cast<std::uint8_t>(records >> 8)};
    for (int r = 0; r < records; ++r) {
        std::vector<std::uint8_t> record(static_cast<std::size_t>(length(random)));
        for (auto& b : record) {
            b = static_cast<std::uint8_t>(anyByte(random));
            if (b == 0x10) b = 0x11;
        }
        record[0] = 0x10;
        record[1] &= 0x3F;
        if (record[1] == 0x10) record[1] = 0x11;
        record[6] = static_cast<std::uint8_t>((record[6] & 0xF0) | 0x08);
        if (record[6] == 0x18) record[6] = 0x28;  // keep 0x10-free for the other bytes' sake
        core::EncodePosition(record, cell(random), cell(random));
        // Cell (4, 0) puts 0x10 into byte 5; a byte 6 of 0x40 or more keeps that from reading
        // as a record start.
        if (record[5] == 0x10) record[6] |= 0x40;
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// size bytes: a header and one record start at offset 4, then random bytes, so the scan walks
// the whole buffer (random data holds a record start every 20 KiB or so).
inline std::vector<std::uint8_t> RandomBytesBehindHeader(std::size_t size) {
    std::mt19937_64 random(64);
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = random();
        for (int k = 0; k < 8; ++k) bytes[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    const std::uint8_t head[] = {core::kMarkFirst, core::kMarkSecond, 0, 0, 0x10, 0x00, 0xA0, 0x00, 0x05, 0x00, 0xF8};
    for (std::size_t i = 0; i < sizeof head && i < size; ++i) bytes[i] = head[i];
    return bytes;
}

// A database of up to 32,766 entries naming the stash's records, one entry each, in order, with
// the seven footprints in turn.
inline std::vector<core::DatabaseEntry> EntriesNaming(const std::vector<std::uint8_t>& bytes) {
    const core::ScanResult scan = core::ScanStash(bytes);
    std::vector<core::DatabaseEntry> list;
    for (std::size_t i = 0; i < scan.Items.size() && list.size() < 32766; ++i) {
        const std::string code(core::kSizeCodes[i % core::kSizeCodes.size()]);
        list.push_back({"物品" + std::to_string(i), code, "", core::MakeItemTemplate(core::ItemHex(bytes, scan.Items[i]))});
    }
    return list;
}

}  // namespace bench_samples
