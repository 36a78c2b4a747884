/*
 * Turns backups and stash files into display rows of ready-made text. For a backup, the file is
 * read and scanned afresh for its record count, while its step comes from the history, matched by
 * backup name. Both kinds of row share the same time format, record text and size text.
 */
#include "ui/main_window/backup_rows.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

#include "core/stash/stash_file.h"
#include "document/step_summary.h"
#include "ui/common/messages.h"

namespace ui {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString RecordsOf(const core::ScanResult& scan) {
    // The header's count is shown just for a scan that loaded; any other outcome shows the format
    // error in its place.
    return scan.Outcome == core::ScanOutcome::Loaded ? messages::ItemCount(scan.HeaderCount) : messages::kFormatError;
}

QString SizeOf(std::uint64_t bytes) { return QStringLiteral("%1 字节").arg(bytes); }

}  // namespace

std::vector<BackupRow> BackupRowsOf(const std::vector<core::backup::BackupInfo>& backups,
                                    const core::backup::History& history) {
    std::vector<BackupRow> rows;
    rows.reserve(backups.size());
    for (const core::backup::BackupInfo& backup : backups) {
        // QDateTime takes milliseconds since the epoch in UTC, so the backup's time is cut to that
        // unit before it becomes local time.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(backup.Time.time_since_epoch()).count();
        const QString time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().toString(kTimeFormat);
        const core::files::ReadResult read = core::files::ReadWholeFile(backup.Path);
        // A failed read puts its reason in the records column, so an unreadable backup still gets
        // its row.
        const QString records = read.Error ? messages::Reason(read.Error) : RecordsOf(core::ScanStash(read.Bytes));
        QString summary;
        const auto step = std::ranges::find(history.Entries, backup.Name, &core::backup::HistoryEntry::Backup);
        // The last argument tells StepLine whether this is the history's first entry.
        if (step != history.Entries.end()) summary = document::StepLine(step->Label, step->Summary, step == history.Entries.begin());
        rows.push_back({backup.Name, time, records, SizeOf(backup.Size), summary});
    }
    return rows;
}

BackupRow FileRowOf(const std::filesystem::path& path, const core::StashSnapshot& file) {
    const QFileInfo info(QString::fromStdU16String(path.u16string()));
    // The name slot stays empty because this row stands for no backup; the file name goes where a
    // backup has its step summary.
    return {{}, info.lastModified().toString(kTimeFormat), RecordsOf(file.Scan), SizeOf(file.Bytes.size()), info.fileName()};
}

}  // namespace ui
