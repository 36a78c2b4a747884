/*
 * Turns history states and stash files into display rows of ready-made text. A state that names a
 * backup has that file read and scanned from disk, while one without a backup is described from
 * the snapshot already in memory. Both paths share the same helpers for the count and size texts,
 * so their rows read alike.
 */
#include "ui/main_window/backup_rows.h"

#include <QDateTime>
#include <QFileInfo>

#include "core/stash/stash_file.h"
#include "ui/common/messages.h"

namespace ui {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The count is the one the scan took from the header; any outcome but Loaded shows the format
// error instead.
QString RecordsOf(const core::ScanResult& scan) {
    return scan.Outcome == core::ScanOutcome::Loaded ? messages::ItemCount(scan.HeaderCount) : messages::kFormatError;
}

QString SizeOf(std::uint64_t bytes) { return QStringLiteral("%1 字节").arg(bytes); }

}  // namespace

std::vector<BackupRow> BackupRowsOf(const std::vector<document::HistoryState>& states, const std::filesystem::path& folder,
                                    const core::StashSnapshot& current) {
    std::vector<BackupRow> rows;
    rows.reserve(states.size());
    for (const document::HistoryState& state : states) {
        QString time;
        // A state without a time keeps an empty time column.
        if (state.Time) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(state.Time->time_since_epoch()).count();
            time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().toString(kTimeFormat);
        }
        BackupRow row{state.Backup, time, {}, {}, state.Text, state.Current};
        if (state.Backup.empty()) {
            row.records = RecordsOf(current.Scan);
            row.size = SizeOf(current.Bytes.size());
        } else {
            // A backup that can't be read still gets its row: the reason stands in the records
            // column and the size stays blank.
            const core::files::ReadResult read = core::files::ReadWholeFile(folder / state.Backup);
            row.records = read.Error ? messages::Reason(read.Error) : RecordsOf(core::ScanStash(read.Bytes));
            row.size = read.Error ? QString() : SizeOf(read.Bytes.size());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The backup name stays empty, as no backup is involved. The time is read from disk now, while
// count and size come from the snapshot passed in.
BackupRow FileRowOf(const std::filesystem::path& path, const core::StashSnapshot& file) {
    const QFileInfo info(QString::fromStdU16String(path.u16string()));
    return {{}, info.lastModified().toString(kTimeFormat), RecordsOf(file.Scan), SizeOf(file.Bytes.size()), info.fileName()};
}

}  // namespace ui
