// What the benchmarks that write stashes share: a folder on the machine's own disk and a
// second state of a stash.
#pragma once

#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/stash/stash_file.h"

namespace bench_samples {

// A folder on the disk the stash would be on (not a memory file system), removed afterwards.
struct DiskFolder {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("qx7-bench-" + std::to_string(std::random_device{}()));
    DiskFolder() { std::filesystem::create_directories(Path); }
    ~DiskFolder() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
};

// The stash with its last record moved to the next cell: another state of the same size.
inline std::vector<std::uint8_t> OtherState(std::vector<std::uint8_t> bytes) {
    const core::ScanResult scan = core::ScanStash(bytes);
    const core::StashItem& last = scan.Items.back();
    core::EncodePosition(std::span(bytes).subspan(last.Offset, last.Size), (last.X + 1) % 10, last.Y);
    return bytes;
}

}  // namespace bench_samples
