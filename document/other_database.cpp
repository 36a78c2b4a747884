#include "document/other_database.h"

#include <cstdint>
#include <string>

#include "core/database/collection.h"
#include "core/database/database_file.h"
#include "core/database/database_lines.h"
#include "core/files/gb18030.h"

namespace document {
namespace {

using core::files::FileError;
using core::files::FileErrorKind;

// The refusal's kind: the same the write gives when something appears at the path between the
// check and the rename (the rename then refuses to replace it), so that both read as one refusal.
constexpr FileErrorKind kExistsKind = FileErrorKind::ChangedMeanwhile;

FileError Exists() { return {kExistsKind, "already exists", core::files::FileErrorCause::Unknown}; }

}  // namespace

OtherDatabase ReadOtherDatabase(const std::filesystem::path& file) {
    OtherDatabase other;
    core::files::TextReadResult read = core::files::ReadWholeText(file, core::kDatabaseReadLimit);
    if (read.Error) {
        other.Error = std::move(read.Error);
        return other;
    }
    const core::SharedText text(std::move(read.Bytes), read.Size);
    if (!core::ReadsAsLines(text.View())) {
        other.NotText = true;
        return other;
    }
    other.Entries = core::ParseDatabaseLines(text, core::LineEnds::AsWritten, core::files::DecodeGb18030).Entries();
    return other;
}

FileError ExportEntries(const std::filesystem::path& file, std::span<const core::DatabaseEntry> entries) {
    FileError unseen;
    if (core::files::AnythingAt(file, unseen)) return unseen ? unseen : Exists();
    const std::string text = core::FormatSharedEntries(entries);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // Never replaces: a file made at the path even a moment before the rename stays as it is.
    FileError error = core::files::WriteNewFile(file, bytes);
    if (error.Kind == kExistsKind) return Exists();
    return error;
}

bool ExportTargetExists(const FileError& error) { return error.Kind == kExistsKind; }

}  // namespace document
