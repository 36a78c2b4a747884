// The folder that holds database.txt.
#pragma once

#include <filesystem>

namespace core::files {

// The path with the platform's separator at its end ("/" on Linux, "\" on Windows); a path
// that already ends in one (a root folder) is returned unchanged.
std::filesystem::path WithTrailingSeparator(std::filesystem::path dir);

// True when a new file can be created in dir (probed with a real temporary file, since
// permission bits say nothing on a read-only mount or to root).
bool CanCreateFilesIn(const std::filesystem::path& dir);

struct AppDirChoice {
    std::filesystem::path Dir;  // ends in the separator
    bool UsesDataFolder;        // the executable's folder was not writable
};

// The executable's folder when files can be created there; otherwise dataFolder, created
// when missing.
AppDirChoice ChooseAppDir(const std::filesystem::path& executableDir, const std::filesystem::path& dataFolder);

// Gives the running program the tool's organisation and application names, which name its
// per-user data folder: every program of the tool calls it first, so that all of them find the
// same database.txt and the same backups. Needs a QCoreApplication.
void NameTheTool();

// ChooseAppDir for the running program: its executable's folder, else the per-user data
// folder (QStandardPaths::AppDataLocation). Needs a QCoreApplication named by NameTheTool.
AppDirChoice AppDir();

}  // namespace core::files
