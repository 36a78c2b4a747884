// The backups of one stash file (or of the item database): whole copies of earlier contents, each
// named by the UTC time it was taken ("yyyyMMdd-HHmmss-zzz.qxs", ".txt" for the database's), so
// that names sort oldest first.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/backup/backup_paths.h"
#include "core/files/file_io.h"

namespace core::backup {

// "20261213-030052-123.qxs" for 2026-12-13 03:00:52.123 UTC; extension ".qxs" or ".txt".
std::string BackupName(std::chrono::system_clock::time_point time, std::string_view extension = ".qxs");

// The UTC time a backup name stands for; nothing for any other name.
std::optional<std::chrono::system_clock::time_point> BackupTime(const std::string& name);

struct BackupInfo {
    std::string Name;
    std::filesystem::path Path;
    std::chrono::system_clock::time_point Time;
    std::uint64_t Size = 0;
};

// The backups in folder, oldest first. Files of other names are not backups and are ignored.
std::vector<BackupInfo> ListBackups(const std::filesystem::path& folder);

struct StoredBackup {
    files::FileError Error;
    std::string Name;      // the backup that holds the bytes
    bool Created = false;  // a new file; false when the newest backup held the bytes already
};

// Stores bytes as a new backup in paths.BackupFolder (".txt" when paths.Stash is a text file), named by now (a later name when that one
// is taken), unless the newest backup already holds the same bytes; then prunes (Prune, counting back from now).
StoredBackup StoreBackup(const StashPaths& paths, std::span<const std::uint8_t> bytes,
                         std::chrono::system_clock::time_point now);

// Removes the backups beyond paths.Limits. In this stash's folder it counts the states they
// hold (copies of one state count once, as its history names them) and keeps the newest
// Limits.PerStash states and the newest state of each day of the last Limits.KeepDailyForDays;
// then, across all stash folders under paths.BackupsRoot, the oldest go while all of them take
// more than Limits.TotalBytes. Never removed: the backup named keep, and a state found at an
// open (an outside step of the history) for Limits.KeepOpenedForDays, even when the total is
// over the limit then. now: the time the days are counted back from.
void Prune(const StashPaths& paths, const std::string& keep);
void Prune(const StashPaths& paths, const std::string& keep, std::chrono::system_clock::time_point now);

}  // namespace core::backup
