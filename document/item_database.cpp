#include "document/item_database.h"

#include "core/database/database_file.h"
#include "core/database/merge3.h"
#include "core/files/gb18030.h"
#include "core/files/qt_path.h"

namespace document {
namespace {

namespace fs = std::filesystem;
using core::files::FileError;
using core::files::FileErrorKind;

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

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

ItemDatabase::ItemDatabase(fs::path appDir, QObject* parent) : QObject(parent), appDir_(std::move(appDir)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &ItemDatabase::TakeOutsideChanges);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ItemDatabase::OnFileChanged);
}

fs::path ItemDatabase::Path() const { return core::DatabasePath(appDir_); }

DatabaseOpening ItemDatabase::Open(const std::function<bool()>& readLfAsLines) {
    DatabaseOpening opening;
    if ((opening.CannotCreate = core::EnsureDatabaseFile(appDir_))) return opening;
    core::files::ReadResult read = core::files::ReadWholeFile(Path(), core::kDatabaseReadLimit);
    if (read.Error) {
        opening.CannotRead = std::move(read.Error);
        moveAsideFirst_ = true;
        return opening;
    }
    base_ = AsText(read.Bytes);
    startUpBytes_ = base_;
    if (core::HasOnlyLfLineEnds(base_) && readLfAsLines && readLfAsLines()) lineEnds_ = core::LineEnds::Lf;
    SetLines(Parse(base_, lineEnds_));
    opening.Gb18030Lines = lines_.Gb18030Lines;
    opening.UndecodableLines = lines_.UndecodableLines;
    opening.CannotWrite = core::files::CheckWritable(Path());
    Watch();
    return opening;
}

void ItemDatabase::SetLines(core::DatabaseLines lines) {
    lines_ = std::move(lines);
    entries_ = lines_.Entries();
}

std::vector<std::string_view> ItemDatabase::OurLines() const {
    std::vector<std::string_view> lines;
    lines.reserve(lines_.Lines.size());
    for (const core::DatabaseLine& line : lines_.Lines) lines.push_back(line.Bytes);
    return lines;
}

FileError ItemDatabase::Add(core::DatabaseEntry entry) {
    lines_.Lines.push_back(core::EntryLine(entry));
    entries_.push_back(std::move(entry));
    ++unsavedNewEntries_;
    return Save();
}

FileError ItemDatabase::Remove(int entryIndex) {
    if (entryIndex < 0 || entryIndex >= static_cast<int>(entries_.size())) return {};
    int seen = -1;
    for (auto line = lines_.Lines.begin(); line != lines_.Lines.end(); ++line) {
        if (line->LineKind == core::DatabaseLine::Kind::Entry && ++seen == entryIndex) {
            lines_.Lines.erase(line);
            break;
        }
    }
    entries_.erase(entries_.begin() + entryIndex);
    return Save();
}

FileError ItemDatabase::Save() {
    if (moveAsideFirst_) {
        // The unreadable file goes aside whole; the list holds only what this run added.
        const core::DatabaseSave saved = core::SaveDatabase(appDir_, entries_, {}, true);
        if (saved.Error) return saved.Error;
        moveAsideFirst_ = false;
        base_ = core::FormatDatabaseText(entries_);
        SetLines(Parse(base_, lineEnds_));
        unsavedNewEntries_ = 0;
        Watch();
        return {};
    }

    FileError error;
    const std::optional<std::string> now = ReadNow(Path(), base_, error);
    if (!now) return error;
    const bool changedOutside = *now != base_;
    std::string text;
    if (changedOutside) {
        const std::vector<std::string_view> base = core::SplitDatabaseLines(base_, lineEnds_);
        const std::vector<std::string_view> theirs = core::SplitDatabaseLines(*now, lineEnds_);
        const std::vector<std::string_view> ours = OurLines();
        text = core::FormatDatabaseLines(core::Merge3(base, ours, theirs));
    } else {
        text = core::FormatDatabaseLines(lines_.Lines);
    }

    if (text != *now) {
        const core::files::WriteResult written = core::WriteDatabaseFile(appDir_, text, startUpBytes_);
        if (written.Error) return written.Error;
        startUpBytes_.reset();
    }
    base_ = std::move(text);
    unsavedNewEntries_ = 0;
    Watch();  // an atomic replace ends the watch on the old file
    if (changedOutside) {
        SetLines(Parse(base_, lineEnds_));
        emit this->changedOutside();
    }
    return {};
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
    const std::vector<std::string_view> base = core::SplitDatabaseLines(base_, lineEnds_);
    const std::vector<std::string_view> theirs = core::SplitDatabaseLines(*now, lineEnds_);
    const std::vector<std::string_view> ours = OurLines();
    const std::string merged = core::FormatDatabaseLines(core::Merge3(base, ours, theirs));
    // The file now stands as the base: what this list holds beyond it is saved with the next change.
    base_ = *now;
    SetLines(Parse(merged, lineEnds_));
    emit changedOutside();
}

}  // namespace document
