// Where the backups and the history of one stash file live: a folder per stash file under
// "backups" in the data folder (the folder of database.txt), named so that every program that
// uses the same data folder finds the same folder for the same file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace core::backup {

// How much the backups may take; the oldest go first.
struct BackupLimits {
    int PerStash = 100;
    std::uint64_t TotalBytes = 256ull * 1024 * 1024;  // all stash files together
};

struct StashPaths {
    std::filesystem::path Stash;          // the stash file itself
    std::filesystem::path BackupsRoot;    // <data folder>/backups
    std::filesystem::path BackupFolder;   // <BackupsRoot>/<stem>-<hash>
    BackupLimits Limits;
};

// "<file stem>-<first 8 hex digits of the SHA-1 of the absolute, canonical path as UTF-8>";
// the path is lower-cased first on Windows, where names differ only in case.
std::string BackupFolderName(const std::filesystem::path& stash);

// The paths for stash, with dataFolder the folder that holds database.txt (core::files::AppDir()
// in every program of the tool, so that all of them share the backups and the history).
StashPaths PathsFor(const std::filesystem::path& stash, const std::filesystem::path& dataFolder);

}  // namespace core::backup
