// qx7-stash history and restore: the steps of a stash's history as a log, oldest first, and a
// backup written back as a new step through the tool's one write path.
#include "cli/stash_history.h"

#include <QDateTime>
#include <algorithm>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/stash_changes.h"
#include "core/backup/backup_store.h"
#include "core/backup/history.h"
#include "document/messages.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// The backup's time as the user's clock shows it; nothing while only the file holds the state.
std::optional<std::string> TimeOf(const core::backup::HistoryEntry& entry) {
    // An entry with an empty Backup name has no backup to take a time from, so BackupTime is not
    // asked. A backup whose name gives no time ends the same way, with nothing.
    const auto time = entry.Backup.empty() ? std::nullopt : core::backup::BackupTime(entry.Backup);
    if (!time) return std::nullopt;
    // QDateTime counts in milliseconds since the epoch, whatever the tick of the clock behind
    // BackupTime. The printed form stops at whole seconds.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time->time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// One line for each entry, five fields split by tabs: mark, time, label, summary, backup. A
// missing time or backup is printed as "-", so that a script finds the later fields at the same
// place.
void WriteText(const core::backup::History& history, Streams& streams) {
    for (std::size_t i = 0; i < history.Entries.size(); ++i) {
        const core::backup::HistoryEntry& entry = history.Entries[i];
        std::string& out = streams.Out;
        out += i == history.Cursor ? '*' : ' ';
        out += '\t';
        out += TimeOf(entry).value_or("-");
        out += '\t' + entry.Label + '\t' + entry.Summary + '\t';
        out += entry.Backup.empty() ? "-" : entry.Backup;
        out += '\n';
        streams.FlushWhenLarge();
    }
}

void WriteJson(const core::backup::History& history, Streams& streams) {
    std::string& out = streams.Out;
    out += '[';
    for (std::size_t i = 0; i < history.Entries.size(); ++i) {
        const core::backup::HistoryEntry& entry = history.Entries[i];
        // Kept in a local because the string_view passed on below points into it; a view of
        // TimeOf's temporary would dangle.
        const std::optional<std::string> time = TimeOf(entry);
        out += i == 0 ? "\n{\"time\": " : ",\n{\"time\": ";
        AppendJsonStringOrNull(out, time ? std::optional<std::string_view>(*time) : std::nullopt);
        out += ", \"label\": ";
        AppendJsonString(out, entry.Label);
        out += ", \"summary\": ";
        AppendJsonString(out, entry.Summary);
        out += ", \"backup\": ";
        AppendJsonStringOrNull(out, entry.Backup.empty() ? std::nullopt : std::optional<std::string_view>(entry.Backup));
        // The index decides, so with Cursor 2 the third object is the one marked true.
        out += i == history.Cursor ? ", \"current\": true}" : ", \"current\": false}";
        streams.FlushWhenLarge();
    }
    // An empty history gives "[]"; otherwise the bracket stands on a line of its own after the
    // last object.
    out += history.Entries.empty() ? "]\n" : "\n]\n";
}

}  // namespace

// The name is compared with the names listed from this stash's own backup folder and is not joined
// to a path here, so text such as "../x" leads nowhere unless a listed backup has exactly that
// name.
std::optional<fs::path> BackupOfStash(const fs::path& stash, const std::string& name, const Context& context,
                                      Streams& streams) {
    const core::backup::StashPaths paths = core::backup::PathsFor(stash, context.DataFolder);
    const std::vector<core::backup::BackupInfo> backups = core::backup::ListBackups(paths.BackupFolder);
    const auto found = std::ranges::find(backups, name, &core::backup::BackupInfo::Name);
    if (found != backups.end()) return found->Path;
    Fail(streams, ExitCode::Refused,
         QStringLiteral("没有这个备份：%1\n它不是 %2 的备份。").arg(QString::fromStdString(name), Shown(stash)));
    return std::nullopt;
}

// Opened as the tool opens it, so that a change another program made since is a step of the
// log too and the current step is the file's.
ExitCode ShowStashHistory(const Invocation& invocation, const Context& context, Streams& streams) {
    const auto stash = OpenStash(invocation, context, streams);
    if (!stash) return ExitCode::FileError;
    const core::backup::History history = core::backup::LoadHistory(stash->Paths());
    if (invocation.Flags.contains("--json")) {
        WriteJson(history, streams);
    } else {
        WriteText(history, streams);
    }
    return ExitCode::Ok;
}

// A missing --backup is reported before the stash is opened. BackupOfStash is asked just for
// whether the name belongs to this stash: its path is dropped, and Restore gets the name. On a
// failed lookup the message is already out, so the code alone is returned.
ExitCode RestoreStashBackup(const Invocation& invocation, const Context& context, Streams& streams) {
    const std::string* name = invocation.Value("--backup");
    if (!name) return Fail(streams, ExitCode::Usage, QStringLiteral("缺少选项“--backup”。"));
    const auto stash = OpenStash(invocation, context, streams);
    if (!stash) return ExitCode::FileError;
    if (!BackupOfStash(stash->Path(), *name, context, streams)) return ExitCode::Refused;
    return ReportCommit(streams, document::messages::kRestoreAction, stash->Path(), stash->Restore(*name));
}

}  // namespace cli
