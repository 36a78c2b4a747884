#include "document/item_database.h"

#include <algorithm>

#include "core/database/database_file.h"
#include "core/database/merge3.h"
#include "core/files/gb18030.h"
#include "core/files/qt_path.h"

namespace document {
namespace {

namespace fs = std::filesystem;
using core::files::FileError;
using core::files::FileErrorKind;

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

core::DatabaseLines Parse(std::string_view text, core::LineEnds ends) {
    return core::ParseDatabaseLines(text, ends, core::files::DecodeGb18030);
}

// The file as it is now; nothing, with error, when it cannot be read. A missing file reads as
// unchanged: a save then writes the list anew.
std::optional<std::string> ReadNow(const fs::path& path, const std::string& unchanged, FileError& error) {
    core::files::ReadResult read = core::files::ReadWholeFile(path, core::kDatabaseReadLimit);
    if (read.Error.Kind == FileErrorKind::NotFound) return unchanged;
    if (read.Error) {
        error = std::move(read.Error);
        return std::nullopt;
    }
    return AsText(read.Bytes);
}

}  // namespace

ItemDatabase::ItemDatabase(fs::path appDir, QObject* parent) : ItemDatabase(File{core::DatabasePath(appDir)}, parent) {}

ItemDatabase::ItemDatabase(File file, QObject* parent) : QObject(parent), path_(std::move(file.Path)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &ItemDatabase::TakeOutsideChanges);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ItemDatabase::OnFileChanged);
}

DatabaseOpening ItemDatabase::Open(const std::function<bool()>& readLfAsLines) {
    DatabaseOpening opening;
    if ((opening.CannotCreate = core::EnsureDatabaseFile(path_))) return opening;
    core::files::ReadResult read = core::files::ReadWholeFile(Path(), core::kDatabaseReadLimit);
    if (read.Error) {
        opening.CannotRead = std::move(read.Error);
        moveAsideFirst_ = true;
        return opening;
    }
    base_ = AsText(read.Bytes);
    startUpBytes_ = base_;
    if (core::HasOnlyLfLineEnds(base_) && readLfAsLines && readLfAsLines()) lineEnds_ = core::LineEnds::Lf;
    lines_ = Parse(base_, lineEnds_);
    opening.Gb18030Lines = lines_.Gb18030Lines;
    opening.UndecodableLines = lines_.UndecodableLines;
    opening.CannotWrite = core::files::CheckWritable(Path());
    Watch();
    return opening;
}

core::DatabaseLines ItemDatabase::MergeWith(const std::string& now) {
    const std::vector<std::string_view> base = core::SplitDatabaseLines(base_, lineEnds_);
    const std::vector<std::string_view> theirs = core::SplitDatabaseLines(now, lineEnds_);
    std::vector<std::string_view> ours;
    ours.reserve(lines_.Lines.size());
    for (const core::DatabaseLine& line : lines_.Lines) ours.push_back(line.Bytes);

    core::DatabaseLines merged;
    merged.Lines.reserve(std::max(ours.size(), theirs.size()) + 64);  // room for a few more adds
    for (const core::MergedLine& line : core::Merge3Lines(base, ours, theirs)) {
        if (line.From == core::MergedLine::Side::Theirs) {
            core::AppendDatabaseLine(theirs[line.Index], core::files::DecodeGb18030, merged);
        } else {
            // Each line of ours appears in the merge at most once.
            merged.Lines.push_back(std::move(lines_.Lines[line.Index]));
        }
    }
    return merged;
}

FileError ItemDatabase::Add(const core::DatabaseEntry& entry) {
    lines_.Lines.push_back(core::EntryLine(entry));
    ++unsavedNewEntries_;
    return Save();
}

FileError ItemDatabase::Remove(int entryIndex) {
    int seen = -1;
    for (auto line = lines_.Lines.begin(); line != lines_.Lines.end(); ++line) {
        if (line->LineKind == core::DatabaseLine::Kind::Entry && ++seen == entryIndex) {
            lines_.Lines.erase(line);
            return Save();
        }
    }
    return {};
}

FileError ItemDatabase::Save() {
    if (moveAsideFirst_) {
        // The unreadable file goes aside whole; the list holds only what this run added.
        const std::vector<core::DatabaseEntry> entries = lines_.Entries();
        const core::DatabaseSave saved = core::SaveDatabase(path_, entries, {}, true);
        if (saved.Error) return saved.Error;
        moveAsideFirst_ = false;
        base_ = core::FormatDatabaseText(entries);
        unsavedNewEntries_ = 0;
        Watch();
        return {};
    }

    FileError error;
    const std::optional<std::string> now = ReadNow(Path(), base_, error);
    if (!now) return error;
    // Unchanged outside (the usual case), the list is written as it stands.
    const bool changedOutside = *now != base_;
    core::DatabaseLines merged;
    if (changedOutside) merged = MergeWith(*now);
    core::DatabaseLines& next = changedOutside ? merged : lines_;
    std::string text = core::FormatDatabaseLines(next.Lines);

    FileError written;
    if (text != *now) {
        written = core::WriteDatabaseFile(path_, text, startUpBytes_).Error;
        if (!written) startUpBytes_.reset();
    }
    if (!written) {
        base_ = std::move(text);
        unsavedNewEntries_ = 0;
        Watch();  // an atomic replace ends the watch on the old file
    }
    if (changedOutside) {
        // Shown even when the write failed: the list holds the merge either way, and the file
        // as it is now becomes the base, as when the watcher brings a change in.
        if (written) base_ = *now;
        lines_ = std::move(merged);
        emit this->changedOutside();
    }
    return written;
}

void ItemDatabase::Watch() {
    const QString path = core::files::ToQString(Path());
    if (!watcher_.files().contains(path)) watcher_.addPath(path);
}

void ItemDatabase::OnFileChanged() {
    Watch();
    settle_.start();
}

void ItemDatabase::TakeOutsideChanges() {
    Watch();
    if (moveAsideFirst_) return;
    FileError error;
    const std::optional<std::string> now = ReadNow(Path(), base_, error);
    if (!now || *now == base_) return;  // unreadable for the moment, or our own write
    lines_ = MergeWith(*now);
    // The file now stands as the base: what this list holds beyond it goes with the next save.
    base_ = *now;
    emit changedOutside();
}

}  // namespace document
