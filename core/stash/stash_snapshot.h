// A stash file as it was read: its bytes, held once and shared read-only, and their scan. The
// list, the grid, the copy command and the dialogs all look at the same bytes; a record's hex
// is made from them only when it is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/stash/stash_file.h"

namespace core {

struct StashSnapshot {
    std::vector<std::uint8_t> Bytes;
    ScanResult Scan;
};

using SnapshotPtr = std::shared_ptr<const StashSnapshot>;

// Scans bytes and keeps them with the result.
inline SnapshotPtr MakeSnapshot(std::vector<std::uint8_t> bytes) {
    auto snapshot = std::make_shared<StashSnapshot>();
    snapshot->Bytes = std::move(bytes);
    snapshot->Scan = ScanStash(snapshot->Bytes);
    return snapshot;
}

}  // namespace core
