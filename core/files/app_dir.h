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

// The item database's file name in the folder ChooseAppDir picks.
inline constexpr char kDatabaseFileName[] = "database.txt";

struct AppDirChoice {
    std::filesystem::path Dir;  // ends in the separator
    bool UsesDataFolder;        // the per-user data folder, not the executable's
};

// The folder that already holds database.txt, so that the choice never switches between runs
// (and the user's entries never seem lost): the executable's folder when it has one, even where
// nothing can be created there; else dataFolder when it has one. With none anywhere, the
// executable's folder when files can be created there, else dataFolder, created when missing.
AppDirChoice ChooseAppDir(const std::filesystem::path& executableDir, const std::filesystem::path& dataFolder);

// Gives the running program the tool's organisation and application names, which name its
// per-user data folder: every program of the tool calls it first, so that all of them find the
// same database.txt and the same backups. Needs a QCoreApplication.
void NameTheTool();

// ChooseAppDir for the running program: its executable's folder, else the per-user data
// folder (QStandardPaths::AppDataLocation). Needs a QCoreApplication named by NameTheTool.
AppDirChoice AppDir();

}  // namespace core::files
