#include "core/backup/database_history.h"

#include <algorithm>

#include "core/backup/backup_store.h"
#include "core/backup/state_hash.h"
#include "core/backup/text_patch.h"

namespace core::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPatchExtension = ".patch";
// A whole copy after this many patches in a row: a save writes a few lines most times and a
// whole database seldom, and an undo rebuilds a state from one copy and at most this many patches.
constexpr std::size_t kPatchesBetweenCopies = 64;

std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsPatch(const HistoryEntry& entry) { return entry.Backup.ends_with(kPatchExtension); }

std::optional<std::string> ReadText(const fs::path& file) {
    const files::ReadResult read = files::ReadWholeFile(file);
    if (read.Error) return std::nullopt;
    return std::string(read.Bytes.begin(), read.Bytes.end());
}

// The text of state index: its whole copy, or the nearest whole copy before it with the
// patches since applied in turn. Nothing when a file is gone or a state does not come out as
// recorded (a damaged file, or a patch whose state before was dropped): a wrong text is never
// merged.
std::optional<std::string> StateText(const StashPaths& paths, const History& history, std::size_t index) {
    const std::vector<HistoryEntry>& entries = history.Entries;
    std::size_t first = index;
    while (first > 0 && IsPatch(entries[first]) && index - first <= kPatchesBetweenCopies) --first;
    if (entries[first].Backup.empty() || IsPatch(entries[first])) return std::nullopt;
    std::optional<std::string> text = ReadText(paths.BackupFolder / entries[first].Backup);
    for (std::size_t i = first; text; ++i) {
        if (!StateHasher(BytesOf(*text)).Names(entries[i].Hash)) return std::nullopt;
        if (i == index) return text;
        const std::optional<std::string> patch = ReadText(paths.BackupFolder / entries[i + 1].Backup);
        text = patch ? ApplyTextPatch(*text, *patch) : std::nullopt;
    }
    return std::nullopt;
}

// Stores the patch from the state before; its name, like a backup's, tells when it was taken.
bool StorePatch(const StashPaths& paths, std::string_view to, const core::TextChange& change, std::chrono::system_clock::time_point now,
                std::string& name, files::FileError& error) {
    std::error_code ec;
    const auto named = [&] {
        std::string text = BackupName(now, ".txt");
        return text.replace(text.size() - 4, 4, kPatchExtension);
    };
    for (name = named(); fs::exists(paths.BackupFolder / name, ec); name = named()) now += std::chrono::milliseconds(1);
    const std::string patch = MakeTextPatch(to, change);
    error = files::ReplaceOwnFile(paths.BackupFolder / name, BytesOf(patch));
    return !error;
}

// Keeps about as many states as a stash keeps backups: the oldest run of states up to the next
// whole copy goes while as many as that are left, so that what stays starts with a whole copy.
void DropOldestStates(const StashPaths& paths, History& history) {
    std::vector<HistoryEntry>& entries = history.Entries;
    const std::size_t keep = static_cast<std::size_t>(std::max(paths.Limits.PerStash, 1));
    for (;;) {
        std::size_t next = 1;
        while (next < entries.size() && (IsPatch(entries[next]) || entries[next].Backup.empty())) ++next;
        if (next >= entries.size() || entries.size() - next < keep || history.Cursor < next) return;
        for (std::size_t i = 0; i < next; ++i) {
            const bool shared = std::ranges::any_of(entries.begin() + static_cast<std::ptrdiff_t>(next), entries.end(),
                                                    [&](const HistoryEntry& kept) { return kept.Backup == entries[i].Backup; });
            std::error_code ec;
            if (!shared && !entries[i].Backup.empty()) fs::remove(paths.BackupFolder / entries[i].Backup, ec);
        }
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(next));
        history.Cursor -= next;
    }
}

// Patches older than the oldest whole copy (pruned with the stashes' backups) have lost the
// state they start from.
void DropOrphanPatches(const StashPaths& paths) {
    const std::vector<BackupInfo> copies = ListBackups(paths.BackupFolder);
    std::error_code ec;
    for (fs::directory_iterator it(paths.BackupFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::u8string name = it->path().filename().u8string();
        const std::string text(name.begin(), name.end());
        if (!text.ends_with(kPatchExtension)) continue;
        // Names compare by the time they start with.
        if (copies.empty() || text.substr(0, 19) < copies.front().Name.substr(0, 19)) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

// Puts the cursor on the state beside it that the file holds (was), when the file is not at
// the cursor's state: the step to there was recorded for a write that never came. True when it
// moved.
bool SettleCursor(History& history, const StateHasher& was) {
    const std::vector<HistoryEntry>& entries = history.Entries;
    if (entries.empty() || was.Names(entries[history.Cursor].Hash)) return false;
    if (history.Cursor > 0 && was.Names(entries[history.Cursor - 1].Hash)) {
        --history.Cursor;
        return true;
    }
    if (history.Cursor + 1 < entries.size() && was.Names(entries[history.Cursor + 1].Hash)) {
        ++history.Cursor;
        return true;
    }
    return false;
}

// Found by its backup, not by its place: loading drops the states whose backups are gone.
files::FileError MoveCursorTo(const StashPaths& paths, const HistoryEntry& state) {
    History history = LoadHistory(paths);
    std::optional<std::size_t> reached;
    for (std::size_t i = 0; i < history.Entries.size(); ++i) {
        if (history.Entries[i] != state) continue;
        const auto distance = [&](std::size_t at) { return at > history.Cursor ? at - history.Cursor : history.Cursor - at; };
        if (!reached || distance(i) < distance(*reached)) reached = i;
    }
    if (!reached || *reached == history.Cursor) return {};
    history.Cursor = *reached;
    return SaveHistory(paths, history);
}

}  // namespace

StashPaths DatabaseHistoryPaths(const fs::path& databaseFile) {
    const fs::path folder = databaseFile.has_parent_path() ? databaseFile.parent_path() : fs::path(".");
    return PathsFor(databaseFile, folder);
}

files::FileError RecordDatabaseChange(const StashPaths& paths, std::string_view before, std::string_view after,
                                      std::string_view label, std::string_view known, std::chrono::system_clock::time_point now) {
    return RecordDatabaseChange(paths, DatabaseChange{before, after, known, {}, {}, {}}, label, now).Error;
}

RecordedDatabaseChange RecordDatabaseChange(const StashPaths& paths, const DatabaseChange& change, std::string_view label,
                                            std::chrono::system_clock::time_point now) {
    return DatabaseChangeRecording(paths, change, label, now).Finish();
}

DatabaseChangeRecording::DatabaseChangeRecording(StashPaths paths, DatabaseChange change, std::string_view label,
                                                 std::chrono::system_clock::time_point now)
    : paths_(std::move(paths)), change_(std::move(change)), now_(now), history_(LoadHistory(paths_)) {
    std::error_code ec;
    backupsWereThere_ = fs::exists(paths_.BackupsRoot, ec);
    folderWasThere_ = backupsWereThere_ && (!history_.Entries.empty() || fs::exists(paths_.BackupFolder, ec));
    const std::string_view before = change_.Before;
    const std::string_view known = change_.Known;
    const bool beforeIsKnown = before.data() == known.data() && before.size() == known.size();
    const StateHasher was(BytesOf(before), beforeIsKnown ? change_.KnownHash : std::string());
    std::vector<HistoryEntry>& entries = history_.Entries;
    SettleCursor(history_, was);
    if (!entries.empty()) entries.resize(history_.Cursor + 1);  // what could be redone goes
    if (!entries.empty() && was.Names(entries.back().Hash) && entries.back().Backup.empty()) {
        // The cursor's file was pruned: the state is at hand to keep again, whole.
        keepCursorWhole_ = true;
    } else if (entries.empty() || !was.Names(entries.back().Hash)) {
        // The first change seen, or the file as another program left it: a patch from the state
        // this program knew when that was the cursor's.
        std::optional<std::string_view> from;
        if (!entries.empty() && !entries.back().Backup.empty() && StateHasher(BytesOf(known), change_.KnownHash).Names(entries.back().Hash)) {
            from = known;
        }
        Plan(before, from, change_.KnownToBefore, was.Hash(), kOutsideLabel);
    }
    recorded_.AfterHash = StateHash(BytesOf(change_.After));
    Plan(change_.After, before, change_.BeforeToAfter, recorded_.AfterHash, label);
    // Whole copies prune the backups: they, and the patches with them, wait for the database.
    if (!keepCursorWhole_ && std::ranges::none_of(states_, &NewState::Whole)) StoreStates();
}

void DatabaseChangeRecording::Plan(std::string_view text, std::optional<std::string_view> from,
                                   const std::optional<core::TextChange>& found, std::string hash, std::string_view label) {
    // A patch from the last state when that one's text is at hand and the run of patches is not
    // too long, else a whole copy.
    const std::vector<HistoryEntry>& entries = history_.Entries;
    std::size_t patchesInARow = 0;
    auto planned = states_.rbegin();
    for (; planned != states_.rend() && !planned->Whole; ++planned) ++patchesInARow;
    if (planned == states_.rend()) {
        for (auto entry = entries.rbegin(); entry != entries.rend() && IsPatch(*entry); ++entry) ++patchesInARow;
    }
    NewState state{text, {}, !from || patchesInARow >= kPatchesBetweenCopies, HistoryEntry{std::move(hash), {}, std::string(label), {}}};
    if (!state.Whole) state.Change = found ? *found : core::ChangeBetween(*from, text);
    states_.push_back(std::move(state));
}

bool DatabaseChangeRecording::StoreStates() {
    stored_ = true;
    files::FileError& error = recorded_.Error;
    if (keepCursorWhole_) {
        const StoredBackup stored = StoreBackup(paths_, BytesOf(change_.Before), now_);
        if ((error = stored.Error)) return false;
        history_.Entries.back().Backup = stored.Name;
    }
    for (NewState& state : states_) {
        if (state.Whole) {
            const StoredBackup stored = StoreBackup(paths_, BytesOf(state.Text), now_);
            if ((error = stored.Error)) return false;
            state.Entry.Backup = stored.Name;
        } else {
            if (!StorePatch(paths_, state.Text, *state.Change, now_, state.Entry.Backup, error)) return false;
            patches_.push_back(state.Entry.Backup);
        }
        history_.Entries.push_back(state.Entry);
    }
    return true;
}

RecordedDatabaseChange DatabaseChangeRecording::Finish() {
    if (recorded_.Error || (!stored_ && !StoreStates())) return recorded_;
    history_.Cursor = history_.Entries.size() - 1;
    DropOldestStates(paths_, history_);
    recorded_.Error = SaveHistory(paths_, history_);
    historyWritten_ = !recorded_.Error;
    DropOrphanPatches(paths_);
    return recorded_;
}

void DatabaseChangeRecording::Drop() {
    std::error_code ec;
    if (!folderWasThere_) {
        // The folder is the database's, written only under its lock: what this recording made goes whole.
        fs::remove_all(paths_.BackupFolder, ec);
        if (!backupsWereThere_) fs::remove(paths_.BackupsRoot, ec);  // only when empty
        return;
    }
    if (historyWritten_) {
        // The change's state is the last; an outside state before it is what the file holds.
        historyWritten_ = false;
        const std::string changed = history_.Entries.back().Backup;
        history_.Entries.pop_back();
        history_.Cursor = history_.Entries.size() - 1;
        const bool shared = std::ranges::any_of(history_.Entries, [&](const HistoryEntry& kept) { return kept.Backup == changed; });
        if (!SaveHistory(paths_, history_) && !shared) fs::remove(paths_.BackupFolder / changed, ec);
        return;
    }
    for (const std::string& patch : patches_) fs::remove(paths_.BackupFolder / patch, ec);
}

std::optional<DatabaseStep> NextDatabaseStep(const StashPaths& paths, StepDirection direction) {
    const History history = LoadHistory(paths);
    const std::vector<HistoryEntry>& entries = history.Entries;
    if (entries.empty()) return std::nullopt;
    const bool back = direction == StepDirection::Back;
    if (back ? history.Cursor == 0 : history.Cursor + 1 >= entries.size()) return std::nullopt;
    const std::size_t target = back ? history.Cursor - 1 : history.Cursor + 1;
    std::optional<std::string> from = StateText(paths, history, history.Cursor);
    std::optional<std::string> to = from ? StateText(paths, history, target) : std::nullopt;
    if (!to) return std::nullopt;
    // Undo names the step it takes back (the cursor's), redo the one it brings back.
    const std::string& label = entries[back ? history.Cursor : target].Label;
    return DatabaseStep{std::move(*from), std::move(*to), entries[target], label, entries[history.Cursor]};
}

files::FileError MoveDatabaseCursor(const StashPaths& paths, const DatabaseStep& step) { return MoveCursorTo(paths, step.Reached); }

files::FileError MoveDatabaseCursorBack(const StashPaths& paths, const DatabaseStep& step) { return MoveCursorTo(paths, step.Left); }

files::FileError SettleDatabaseCursor(const StashPaths& paths, std::string_view text) {
    History history = LoadHistory(paths);
    if (!SettleCursor(history, StateHasher(BytesOf(text)))) return {};
    return SaveHistory(paths, history);
}

DatabaseUndoState DatabaseUndoStateOf(const StashPaths& paths) {
    const History history = LoadHistory(paths);
    if (history.Entries.empty() || history.Entries[history.Cursor].Backup.empty()) return {};
    // LoadHistory keeps only the states whose backups are there (and the cursor's).
    return {history.Cursor > 0, history.Cursor + 1 < history.Entries.size()};
}

}  // namespace core::backup
