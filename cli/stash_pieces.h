// A stash file's records found a piece at a time, as ScanStash finds them in the whole file: a
// listing of the largest stash then touches one piece of fresh memory instead of the whole file
// and a list of every record, which on these machines costs more than the listing itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/files/file_io.h"
#include "core/stash/stash_file.h"

namespace cli {

// Reads the next bytes of a file into into, at most into.size(): how many came, 0 at the end of
// the file, nothing when the read failed.
using PieceSource = std::function<std::optional<std::size_t>(std::span<std::uint8_t> into)>;

// A record as the scan lists it (cell, offset and size) with its bytes, valid during the call.
using OnRecord = std::function<void(const core::StashItem& item, std::span<const std::uint8_t> bytes)>;

// What ScanStash tells of the file, but its list of items.
struct StashWalk {
    bool ReadFailed = false;  // the source failed: the rest is what came before
    core::ScanOutcome Outcome = core::ScanOutcome::BadMark;
    int HeaderCount = 0;
    std::uint64_t FoundCount = 0;
    std::uint64_t Size = 0;  // bytes read

    bool operator==(const StashWalk&) const = default;
};

// Reads source to its end and finds the records as ScanStash does. onRecord, when given, is
// called for each of the first core::kMaxListedItems records (those the scan lists), in file
// order, for Loaded and CountMismatch alike; it is not called for BadMark or BadFirstRecord.
// The memory held is one piece of pieceSize bytes, more only for a record longer than that.
StashWalk WalkStash(const PieceSource& source, const OnRecord& onRecord, std::size_t pieceSize = 64 * 1024);

// A stash file read twice over the same open file: a first walk for the outcome and the counts
// a listing starts with, a second one for its records. A file renamed over it meanwhile (a save)
// is not seen; one written in place shows as a second walk that differs from the first. On
// Windows, where an open file cannot be replaced, it is read whole at once and walked in memory.
class StashPieces {
public:
    // Opens the file; on anything out of the ordinary (not a regular file, an open or read that
    // fails, a file too large) reads it whole as the tool does, for the same answer.
    static StashPieces Open(const std::filesystem::path& path, core::files::FileError& error);

    // The first walk; made by Open.
    const StashWalk& First() const { return first_; }

    // Walks the file again from its start, calling onRecord. False when this walk read otherwise
    // than the first (a read error, or the file changed): the records given may not match it.
    bool WalkAgain(const OnRecord& onRecord);

    StashPieces(StashPieces&&) noexcept;
    StashPieces& operator=(StashPieces&&) noexcept;
    ~StashPieces();

private:
    struct Reader;
    StashPieces();

    std::unique_ptr<Reader> reader_;
    StashWalk first_;
};

}  // namespace cli
