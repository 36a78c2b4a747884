// qx7-stash history and restore: the states of a stash's history as the history view lists them,
// newest first, and a backup written back as a new step through the tool's one write path.
#include "cli/stash_history.h"

#include <QDateTime>
#include <algorithm>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/stash_changes.h"
#include "core/backup/backup_store.h"
#include "core/backup/history.h"
#include "document/history_states.h"
#include "document/messages.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// The backup's time as the user's clock shows it; nothing while only the file holds the state.
std::optional<std::string> TimeOf(const document::HistoryState& state) {
    if (!state.Time) return std::nullopt;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(state.Time->time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

void WriteText(const std::vector<document::HistoryState>& states, Streams& streams) {
    for (const document::HistoryState& state : states) {
        std::string& out = streams.Out;
        out += state.Current ? '*' : ' ';
        out += '\t';
        out += TimeOf(state).value_or("-");
        out += '\t' + state.Text.toStdString() + '\t';
        out += state.Backup.empty() ? "-" : state.Backup;
        out += '\n';
        streams.FlushWhenLarge();
    }
}

void WriteJson(const std::vector<document::HistoryState>& states, Streams& streams) {
    std::string& out = streams.Out;
    out += '[';
    for (std::size_t i = 0; i < states.size(); ++i) {
        const document::HistoryState& state = states[i];
        const std::optional<std::string> time = TimeOf(state);
        out += i == 0 ? "\n{\"time\": " : ",\n{\"time\": ";
        AppendJsonStringOrNull(out, time ? std::optional<std::string_view>(*time) : std::nullopt);
        out += ", \"state\": ";
        AppendJsonString(out, state.Text.toStdString());
        out += ", \"backup\": ";
        AppendJsonStringOrNull(out, state.Backup.empty() ? std::nullopt : std::optional<std::string_view>(state.Backup));
        out += state.Current ? ", \"current\": true" : ", \"current\": false";
        out += state.Recorded ? ", \"recorded\": true}" : ", \"recorded\": false}";
        streams.FlushWhenLarge();
    }
    out += states.empty() ? "]\n" : "\n]\n";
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
// history too and the current state is the file's.
ExitCode ShowStashHistory(const Invocation& invocation, const Context& context, Streams& streams) {
    const auto stash = OpenStash(invocation, context, streams);
    if (!stash) return ExitCode::FileError;
    const std::vector<document::HistoryState> states = stash->ListedStates();
    if (invocation.Flags.contains("--json")) {
        WriteJson(states, streams);
    } else {
        WriteText(states, streams);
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
