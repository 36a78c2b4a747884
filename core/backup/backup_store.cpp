#include "core/backup/backup_store.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "core/backup/history.h"

namespace core::backup {

namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

constexpr std::size_t kNameLength = 23;  // yyyyMMdd-HHmmss-zzz.qxs or .txt

// The caller must have checked the length of text. Signs and spaces are refused, and "045" gives
// 45.
bool Digits(const std::string& text, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

std::string Utf8Name(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

// The time is UTC, and what lies below a millisecond is lost: 07:08:09.045 becomes 070809-045.
std::string BackupName(system_clock::time_point time, std::string_view extension) {
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss clock{ms - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d-%03d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text + std::string(extension == ".txt" ? ".txt" : ".qxs");
}

std::optional<system_clock::time_point> BackupTime(const std::string& name) {
    using namespace std::chrono;
    // The length is tested first, so that the fixed positions and substr(19) lie inside the name.
    if (name.size() != kNameLength || name[8] != '-' || name[15] != '-' || (name.substr(19) != ".qxs" && name.substr(19) != ".txt")) {
        return {};
    }
    int y, mo, d, h, mi, s, ms;
    if (!Digits(name, 0, 4, y) || !Digits(name, 4, 2, mo) || !Digits(name, 6, 2, d) || !Digits(name, 9, 2, h) ||
        !Digits(name, 11, 2, mi) || !Digits(name, 13, 2, s) || !Digits(name, 16, 3, ms)) {
        return {};
    }
    // Digits alone would let through a 30 February; ok() refuses it.
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return {};
    return sys_days{date} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

// Oldest first; a folder that cannot be read gives an empty list. Names that BackupTime refuses
// are skipped, which keeps keys.txt out of Prune's reach.
std::vector<BackupInfo> ListBackups(const fs::path& folder) {
    std::vector<BackupInfo> backups;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8Name(it->path());
        const auto time = BackupTime(name);
        std::error_code sizeError;
        if (!time || !it->is_regular_file(sizeError)) continue;
        const std::uintmax_t size = it->file_size(sizeError);
        backups.push_back({name, it->path(), *time, sizeError ? 0 : static_cast<std::uint64_t>(size)});
    }
    // The fields are zero-padded and of fixed width, so text order is time order.
    std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return backups;
}

StoredBackup StoreBackup(const StashPaths& paths, std::span<const std::uint8_t> bytes, system_clock::time_point now) {
    std::error_code ec;
    fs::create_directories(paths.BackupFolder, ec);
    if (ec) return {files::FileError{files::FileErrorKind::WriteFailed, ec.message(), files::CauseOf(ec)}, {}, false};

    const std::vector<BackupInfo> existing = ListBackups(paths.BackupFolder);
    if (!existing.empty()) {
        const files::ReadResult newest = files::ReadWholeFile(existing.back().Path);
        if (!newest.Error && std::ranges::equal(newest.Bytes, bytes)) return {{}, existing.back().Name, false};
    }
    // Names must sort in the order the backups were taken, also when the clock stands still
    // or goes back: never earlier than the newest one.
    auto time = now;
    if (!existing.empty()) time = std::max(time, existing.back().Time + std::chrono::milliseconds(1));
    const std::string_view extension = paths.Stash.extension() == ".txt" ? ".txt" : ".qxs";
    std::string name = BackupName(time, extension);
    while (fs::exists(paths.BackupFolder / name, ec)) name = BackupName(time += std::chrono::milliseconds(1), extension);
    if (files::FileError error = files::ReplaceOwnFile(paths.BackupFolder / name, bytes)) return {error, {}, false};
    Prune(paths, name, now);
    return {{}, name, true};
}

namespace {

// What the pruning needs of a folder's history: which state each backup holds, so that copies
// of one state count once, and which backups hold a state found at an open.
struct Holdings {
    std::map<std::string, std::string> StateOf;  // backup name to the hash of its state
    std::set<std::string> FoundAtOpen;
};

Holdings HoldingsOf(const fs::path& folder) {
    StashPaths paths;
    paths.BackupFolder = folder;
    Holdings holdings;
    for (const HistoryEntry& entry : ReadHistoryAsWritten(paths).Entries) {
        if (entry.Backup.empty()) continue;
        holdings.StateOf.emplace(entry.Backup, entry.Hash);
        if (entry.Label == kOutsideLabel) holdings.FoundAtOpen.insert(entry.Backup);
    }
    return holdings;
}

// A backup the history does not name is a state of its own.
const std::string& StateOf(const Holdings& holdings, const BackupInfo& backup) {
    const auto found = holdings.StateOf.find(backup.Name);
    return found == holdings.StateOf.end() ? backup.Name : found->second;
}

// The state found at an open stays a week, whatever the limits say.
bool FoundAtOpenLately(const Holdings& holdings, const BackupInfo& backup, const BackupLimits& limits,
                       system_clock::time_point now) {
    return holdings.FoundAtOpen.contains(backup.Name) && now - backup.Time < std::chrono::days(limits.KeepOpenedForDays);
}

// The states this folder keeps: the newest limits.PerStash distinct ones, and the newest of each
// day of the last limits.KeepDailyForDays days.
std::set<std::string> StatesKept(const std::vector<BackupInfo>& oldestFirst, const Holdings& holdings,
                                 const BackupLimits& limits, system_clock::time_point now) {
    std::set<std::string> kept;
    std::set<std::chrono::sys_days> daysSeen;
    const auto newest = static_cast<std::size_t>(std::max(limits.PerStash, 1));
    std::size_t distinct = 0;
    for (auto backup = oldestFirst.rbegin(); backup != oldestFirst.rend(); ++backup) {
        const std::string& state = StateOf(holdings, *backup);
        const bool recent = now - backup->Time < std::chrono::days(limits.KeepDailyForDays);
        const bool firstOfItsDay = recent && daysSeen.insert(std::chrono::floor<std::chrono::days>(backup->Time)).second;
        if (kept.contains(state)) continue;
        if (distinct < newest || firstOfItsDay) kept.insert(state);
        if (distinct < newest) ++distinct;
    }
    return kept;
}

// Removes the backups of this folder's states beyond its limits.
void PruneOwn(const StashPaths& paths, const fs::path& kept, system_clock::time_point now) {
    const std::vector<BackupInfo> own = ListBackups(paths.BackupFolder);
    if (own.size() <= static_cast<std::size_t>(std::max(paths.Limits.PerStash, 1))) return;  // the usual case
    const Holdings holdings = HoldingsOf(paths.BackupFolder);
    const std::set<std::string> states = StatesKept(own, holdings, paths.Limits, now);
    std::error_code ec;
    for (const BackupInfo& backup : own) {
        if (backup.Path == kept || states.contains(StateOf(holdings, backup))) continue;
        if (FoundAtOpenLately(holdings, backup, paths.Limits, now)) continue;
        fs::remove(backup.Path, ec);
    }
}

// Removes the oldest backups of all folders while they take more than the total allowed; the
// states found at an open in the last week stay even then.
void PruneTotal(const StashPaths& paths, const fs::path& kept, system_clock::time_point now) {
    std::error_code ec;
    std::vector<BackupInfo> all;
    std::uint64_t total = 0;
    for (fs::directory_iterator it(paths.BackupsRoot, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError)) continue;
        for (BackupInfo& backup : ListBackups(it->path())) {
            total += backup.Size;
            all.push_back(std::move(backup));
        }
    }
    if (total <= paths.Limits.TotalBytes) return;
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    std::map<fs::path, Holdings> holdings;  // by folder, read when first needed
    for (const BackupInfo& backup : all) {
        if (total <= paths.Limits.TotalBytes) break;
        if (backup.Path == kept) continue;
        const fs::path folder = backup.Path.parent_path();
        if (!holdings.contains(folder)) holdings.emplace(folder, HoldingsOf(folder));
        if (FoundAtOpenLately(holdings.at(folder), backup, paths.Limits, now)) continue;
        if (fs::remove(backup.Path, ec)) total -= backup.Size;
    }
}

}  // namespace

void Prune(const StashPaths& paths, const std::string& keep) { Prune(paths, keep, system_clock::now()); }

void Prune(const StashPaths& paths, const std::string& keep, system_clock::time_point now) {
    const fs::path kept = paths.BackupFolder / keep;
    PruneOwn(paths, kept, now);
    PruneTotal(paths, kept, now);
}

}  // namespace core::backup
