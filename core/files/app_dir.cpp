#include "core/files/app_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "core/files/file_io.h"
#include "core/files/qt_path.h"

namespace core::files {

namespace fs = std::filesystem;

fs::path WithTrailingSeparator(fs::path dir) {
    if (!dir.empty() && !dir.has_filename()) return dir;  // already ends in a separator
    return dir / "";
}

bool CanCreateFilesIn(const fs::path& dir) {
    QTemporaryFile probe(ToQString(dir / ".write-probe-XXXXXX"));
    return probe.open();
}

namespace {

// Anything at all named database.txt in dir, a folder or a broken file too: the user's database
// lives there, and the tool reports what is wrong with it there.
bool HasDatabase(const fs::path& dir) {
    FileError unknown;
    return AnythingAt(dir / kDatabaseFileName, unknown);
}

}  // namespace

AppDirChoice ChooseAppDir(const fs::path& executableDir, const fs::path& dataFolder) {
    if (HasDatabase(executableDir)) return {WithTrailingSeparator(executableDir), false};
    if (HasDatabase(dataFolder)) return {WithTrailingSeparator(dataFolder), true};
    if (CanCreateFilesIn(executableDir)) return {WithTrailingSeparator(executableDir), false};
    QDir().mkpath(ToQString(dataFolder));
    return {WithTrailingSeparator(dataFolder), true};
}

void NameTheTool() {
    QCoreApplication::setOrganizationName(QStringLiteral("qx7"));
    QCoreApplication::setApplicationName(QStringLiteral("qx7-stash-tool"));
}

AppDirChoice AppDir() {
    return ChooseAppDir(ToPath(QCoreApplication::applicationDirPath()),
                        ToPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
}

}  // namespace core::files
