#include "ui/main_window/backup_rows.h"

#include <QDateTime>

#include "core/stash/stash_file.h"
#include "ui/common/messages.h"

namespace ui {

std::vector<BackupRow> BackupRowsOf(const std::vector<core::backup::BackupInfo>& backups) {
    std::vector<BackupRow> rows;
    rows.reserve(backups.size());
    for (const core::backup::BackupInfo& backup : backups) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(backup.Time.time_since_epoch()).count();
        const QString time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().toString(
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const core::files::ReadResult read = core::files::ReadWholeFile(backup.Path);
        QString records;
        if (read.Error) {
            records = messages::Reason(read.Error);
        } else {
            const core::ScanResult scan = core::ScanStash(read.Bytes);
            records = scan.Outcome == core::ScanOutcome::Loaded ? messages::ItemCount(scan.HeaderCount)
                                                                 : messages::kFormatError;
        }
        rows.push_back({backup.Name, time, records, QStringLiteral("%1 字节").arg(backup.Size)});
    }
    return rows;
}

}  // namespace ui
