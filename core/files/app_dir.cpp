#include "core/files/app_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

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

AppDirChoice ChooseAppDir(const fs::path& executableDir, const fs::path& dataFolder) {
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
