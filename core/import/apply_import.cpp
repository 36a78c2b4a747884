#include "core/import/apply_import.h"

namespace core {

ApplyImportResult ApplyImport(const std::filesystem::path& stashPath, std::string_view recordText, Footprint size,
                              int StartX, int StartY, int count) {
    files::ReadResult stash = files::ReadWholeFile(stashPath);
    if (stash.Error) return ApplyImportResult{ImportRefusal::None, std::move(stash.Error)};

    ImportResult import = BuildImport(stash.Bytes, recordText, size, StartX, StartY, count);
    if (import.Refusal != ImportRefusal::None) return ApplyImportResult{import.Refusal, {}};
    // Nothing to add: rewriting the same bytes could only fail (a read-only file) or touch it.
    if (count == 0) return ApplyImportResult{ImportRefusal::None, {}};
    return ApplyImportResult{ImportRefusal::None, files::ReplaceFile(stashPath, import.Bytes)};
}

}  // namespace core
