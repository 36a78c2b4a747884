/*
 * Reads the stash file, builds the import in memory and replaces the file only when that
 * succeeded. Both entry points stop at a read error and share BuildAndWrite; ApplyImportOnto first
 * compares the file with the bytes it was given.
 */
#include "core/import/apply_import.h"

#include <algorithm>

namespace core {

namespace {

ApplyImportResult BuildAndWrite(const std::filesystem::path& stashPath, std::span<const std::uint8_t> stash,
                                std::string_view recordText, Footprint size, int StartX, int StartY, int count) {
    ImportResult import = BuildImport(stash, recordText, size, StartX, StartY, count);
    // Tested before the count, so a refusal is reported even when no copies were asked for.
    if (import.Refusal != ImportRefusal::None) return ApplyImportResult{import.Refusal, {}};
    // Nothing to add: rewriting the same bytes could only fail (a read-only file) or touch it.
    if (count == 0) return ApplyImportResult{ImportRefusal::None, {}};
    return ApplyImportResult{ImportRefusal::None, files::ReplaceFile(stashPath, import.Bytes)};
}

}  // namespace

ApplyImportResult ApplyImport(const std::filesystem::path& stashPath, std::string_view recordText, Footprint size,
                              int StartX, int StartY, int count) {
    files::ReadResult stash = files::ReadWholeFile(stashPath);
    if (stash.Error) return ApplyImportResult{ImportRefusal::None, std::move(stash.Error)};
    return BuildAndWrite(stashPath, stash.Bytes, recordText, size, StartX, StartY, count);
}

ApplyImportResult ApplyImportOnto(const std::filesystem::path& stashPath, std::span<const std::uint8_t> shown,
                                  std::string_view recordText, Footprint size, int StartX, int StartY, int count) {
    files::ReadResult stash = files::ReadWholeFile(stashPath);
    if (stash.Error) return ApplyImportResult{ImportRefusal::None, std::move(stash.Error)};
    // Refusal and Error are both clear in this result, so callers must check ChangedOnDisk before
    // taking it as a success.
    if (!std::ranges::equal(stash.Bytes, shown)) return ApplyImportResult{ImportRefusal::None, {}, true};
    return BuildAndWrite(stashPath, shown, recordText, size, StartX, StartY, count);
}

}  // namespace core
