#include "cli/stash_pieces.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "core/files/qt_path.h"
#include "core/stash/record_search.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Windows refuses to replace a file that QFile holds open (it opens without delete sharing): a
// listing whose reader is slow must not keep the game from saving, so the file is read whole.
constexpr bool kKeepOpen = false;
#else
constexpr bool kKeepOpen = true;
#endif

}  // namespace

StashWalk WalkStash(const PieceSource& source, const OnRecord& onRecord, std::size_t pieceSize) {
    StashWalk walk;
    std::size_t capacity = std::max<std::size_t>(pieceSize, 1);
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::uint64_t base = 0;  // the file offset of buffer[0]
    std::size_t filled = 0;
    // Appends the next bytes of the file; false at its end or when the read failed.
    const auto readMore = [&] {
        if (filled == capacity) {  // one record fills the whole buffer
            auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(2 * capacity);
            std::memcpy(grown.get(), buffer.get(), filled);
            buffer = std::move(grown);
            capacity *= 2;
        }
        const std::optional<std::size_t> got = source(std::span(buffer.get() + filled, capacity - filled));
        if (!got) walk.ReadFailed = true;
        if (!got || *got == 0) return false;
        filled += *got;
        walk.Size += *got;
        return true;
    };
    // The rest of the file is only counted, so that both walks of a file read all of it.
    const auto drain = [&] {
        do {
            filled = 0;
        } while (readMore());
        return walk;
    };

    while (filled < core::kHeaderSize && readMore()) {
    }
    if (walk.ReadFailed) return walk;
    const std::span<const std::uint8_t> head(buffer.get(), filled);
    if (filled < core::kHeaderSize || head[0] != core::kMarkFirst || head[1] != core::kMarkSecond) return drain();
    walk.HeaderCount = core::ReadHeaderCount(head);

    // Each record start ends the record before it, as in the scan; a record's cell is read at its
    // start, where its bytes 5 and 6 are sure to be in the buffer.
    std::uint64_t next = core::kHeaderSize;  // the first offset not tested yet
    std::optional<core::StashItem> open;      // the record whose end is not found yet
    bool firstMisplaced = false;
    const auto endRecordAt = [&](std::uint64_t end) {
        if (!open || !onRecord || walk.FoundCount > core::kMaxListedItems) return;
        open->Size = static_cast<std::size_t>(end - open->Offset);
        onRecord(*open, std::span<const std::uint8_t>(buffer.get() + (open->Offset - base), open->Size));
    };
    do {
        const std::span<const std::uint8_t> bytes(buffer.get(), filled);
        if (next - base + core::kSignatureSize <= filled) {
            core::ForEachRecordStart(bytes, static_cast<std::size_t>(next - base), [&](std::size_t at) {
                const std::uint64_t p = base + at;
                if (walk.FoundCount == 0 && p != core::kHeaderSize) {
                    firstMisplaced = true;
                    return false;
                }
                endRecordAt(p);
                const core::Position cell = core::DecodePosition(bytes, at);
                open = core::StashItem{cell.X, cell.Y, static_cast<std::size_t>(p), 0};
                ++walk.FoundCount;
                return true;
            });
            if (firstMisplaced) {
                walk.Outcome = core::ScanOutcome::BadFirstRecord;
                walk.FoundCount = 0;
                return drain();
            }
            next = base + filled - (core::kSignatureSize - 1);
        }
        // Keep the bytes still to be tested, and the open record's while it is to be listed.
        std::uint64_t keepFrom = next;
        if (open && onRecord && open->Offset < keepFrom) keepFrom = open->Offset;
        const auto dropped = static_cast<std::size_t>(std::min<std::uint64_t>(keepFrom, base + filled) - base);
        if (dropped > 0) {
            std::memmove(buffer.get(), buffer.get() + dropped, filled - dropped);
            filled -= dropped;
            base += dropped;
        }
    } while (readMore());
    if (walk.ReadFailed) return walk;
    endRecordAt(base + filled);  // the last record runs to the end of the file
    const bool countMatches = walk.HeaderCount >= 0 && walk.FoundCount == static_cast<std::uint64_t>(walk.HeaderCount);
    walk.Outcome = countMatches ? core::ScanOutcome::Loaded : core::ScanOutcome::CountMismatch;
    return walk;
}

// The open file read a piece at a time, or the whole file's bytes handed out in pieces.
struct StashPieces::Reader {
    std::unique_ptr<QFile> File;
    std::vector<std::uint8_t> Whole;
    std::size_t At = 0;
    std::uint64_t Read = 0;

    std::optional<std::size_t> Next(std::span<std::uint8_t> into) {
        if (!File) {
            const std::size_t got = std::min(into.size(), Whole.size() - At);
            std::memcpy(into.data(), Whole.data() + At, got);
            At += got;
            return got;
        }
        const qint64 got = File->read(reinterpret_cast<char*>(into.data()), static_cast<qint64>(into.size()));
        if (got < 0) return std::nullopt;
        Read += static_cast<std::uint64_t>(got);
        // Too large for a stash: the whole read refuses it, with its own message.
        if (Read > core::files::kDefaultReadLimit) return std::nullopt;
        return static_cast<std::size_t>(got);
    }

    bool Rewind() {
        At = 0;
        Read = 0;
        return !File || File->seek(0);
    }

    StashWalk Walk(const OnRecord& onRecord) {
        return WalkStash([this](std::span<std::uint8_t> into) { return Next(into); }, onRecord);
    }
};

StashPieces::StashPieces() : reader_(std::make_unique<Reader>()) {}
StashPieces::StashPieces(StashPieces&&) noexcept = default;
StashPieces& StashPieces::operator=(StashPieces&&) noexcept = default;
StashPieces::~StashPieces() = default;

StashPieces StashPieces::Open(const fs::path& path, core::files::FileError& error) {
    StashPieces pieces;
    Reader& reader = *pieces.reader_;
    // Only a regular file is opened here, so that a pipe never blocks; anything else is left to
    // the whole read, which says what stands there.
    std::error_code ec;
    if (kKeepOpen && fs::is_regular_file(path, ec)) {
        reader.File = std::make_unique<QFile>(core::files::ToQString(path));
        if (reader.File->open(QIODevice::ReadOnly | QIODevice::Unbuffered) &&
            static_cast<std::uint64_t>(reader.File->size()) <= core::files::kDefaultReadLimit) {
            pieces.first_ = reader.Walk(nullptr);
            if (!pieces.first_.ReadFailed) return pieces;
        }
        reader.File.reset();
    }
    core::files::ReadResult whole = core::files::ReadWholeFile(path);
    if (whole.Error) {
        error = std::move(whole.Error);
        return pieces;
    }
    reader.Whole = std::move(whole.Bytes);
    reader.Rewind();
    pieces.first_ = reader.Walk(nullptr);
    return pieces;
}

bool StashPieces::WalkAgain(const OnRecord& onRecord) {
    if (!reader_->Rewind()) return false;
    return reader_->Walk(onRecord) == first_;
}

}  // namespace cli
