// The item database while the tool runs: database.txt held as its lines (entries, other lines
// and undecodable lines, each in place) together with the text last read from or written to
// the file. Every change is saved at once by rereading the file and writing a three-way merge
// of that text, this list and the file as it is now, so that another copy of the tool or a text
// editor loses nothing. A watcher brings outside changes into the list as they happen.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database/database_lines.h"
#include "core/files/file_io.h"

namespace document {

// What the start-up found, for the messages the window shows.
struct DatabaseOpening {
    core::files::FileError CannotCreate;  // no file, and none could be made: the list starts empty
    core::files::FileError CannotRead;    // the list starts empty; the first save moves the file aside
    core::files::FileError CannotWrite;   // the file cannot be written: nothing of this run will be saved
    int Gb18030Lines = 0;
    int UndecodableLines = 0;
};

class ItemDatabase final : public QObject {
    Q_OBJECT
public:
    // The tool's database.txt in appDir.
    explicit ItemDatabase(std::filesystem::path appDir, QObject* parent = nullptr);
    // A database file of any name.
    struct File {
        std::filesystem::path Path;
    };
    explicit ItemDatabase(File file, QObject* parent = nullptr);

    // Creates the file with its seed entry when missing and reads it. readLfAsLines is asked
    // when the file has LF line ends and no CR LF: true cuts it at every LF (and saves write CR
    // LF from then on); false reads it as database.txt is defined, where only CR LF ends a line.
    DatabaseOpening Open(const std::function<bool()>& readLfAsLines);

    std::vector<core::DatabaseEntry> Entries() const { return lines_.Entries(); }
    const std::filesystem::path& Path() const { return path_; }

    // Each change is kept in the list even when its save fails; the error says why.
    core::files::FileError Add(const core::DatabaseEntry& entry);
    core::files::FileError Remove(int entryIndex);

    // Rereads the file, merges and writes when the merge differs from what the file holds.
    core::files::FileError Save();

    // Entries added since the last successful save.
    int UnsavedNewEntries() const { return unsavedNewEntries_; }

    // How long the watcher waits for a burst of changes to end before reading the file.
    static constexpr int kSettleMilliseconds = 100;

signals:
    // Another program changed the file and Entries() now holds the merged list.
    void changedOutside();

private:
    void Watch();
    void OnFileChanged();
    void TakeOutsideChanges();
    // The lines of Merge3(base_, lines_, now): lines of this list are taken over as they are,
    // lines from the file are read as the start-up reads them.
    core::DatabaseLines MergeWith(const std::string& now);

    std::filesystem::path path_;
    core::LineEnds lineEnds_ = core::LineEnds::CrLf;
    core::DatabaseLines lines_;
    std::string base_;                          // the file's bytes as last read or written
    std::optional<std::string> startUpBytes_;   // for database.txt.bak, until the first write
    bool moveAsideFirst_ = false;               // the file could not be read at start-up
    int unsavedNewEntries_ = 0;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

}  // namespace document
