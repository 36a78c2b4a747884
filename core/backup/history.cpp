#include "core/backup/history.h"

#include <algorithm>
#include <charconv>

namespace core::backup {

namespace fs = std::filesystem;

namespace {

// The first form held bare SHA-1 digests; the second says which hash each state has.
constexpr std::string_view kFirstFormHeadLine = "qx7-history 1";
constexpr std::string_view kHeadLine = "qx7-history 2";
constexpr std::string_view kCursorWord = "cursor ";

// The state's hash as recorded now, from a word of the given form; empty when it is none.
std::string HashOf(std::string_view word, bool firstForm) {
    if (!firstForm) return IsStateHash(word) ? std::string(word) : std::string();
    const std::string recorded = FromBareSha1(word);
    return IsStateHash(recorded) ? recorded : std::string();
}

// Splits off the text up to the first space; the rest stays in line.
std::string_view TakeWord(std::string_view& line) {
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    return word;
}

// The names of the regular files in folder, sorted: one listing, where a look-up per state of a
// long history cost more than the rest of an open.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::u8string name = it->path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::ranges::sort(names);
    return names;
}

}  // namespace

std::string FormatHistory(const History& history) {
    std::string text(kHeadLine);
    text += "\n";
    text += kCursorWord;
    text += std::to_string(history.Cursor) + "\n";
    for (const HistoryEntry& entry : history.Entries) {
        std::string label = entry.Label;
        for (char& c : label) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        text += entry.Hash + " " + (entry.Backup.empty() ? "-" : entry.Backup) + " " + label + "\n";
    }
    return text;
}

History ParseHistory(std::string_view text) {
    History history;
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return {};  // cut short: the last line has no end
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || (lines[0] != kHeadLine && lines[0] != kFirstFormHeadLine) || !lines[1].starts_with(kCursorWord)) {
        return {};
    }
    const bool firstForm = lines[0] == kFirstFormHeadLine;
    const std::string_view cursor = lines[1].substr(kCursorWord.size());
    const auto [end, error] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), history.Cursor);
    if (error != std::errc{} || end != cursor.data() + cursor.size()) return {};
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        std::string hash = HashOf(TakeWord(line), firstForm);
        const std::string_view backup = TakeWord(line);
        if (hash.empty() || backup.empty() || backup.find('/') != std::string_view::npos ||
            backup.find('\\') != std::string_view::npos || backup.starts_with('.')) {
            return {};
        }
        history.Entries.push_back({std::move(hash), backup == "-" ? std::string() : std::string(backup), std::string(line)});
    }
    if (history.Entries.empty() ? history.Cursor != 0 : history.Cursor >= history.Entries.size()) return {};
    return history;
}

History ReadHistoryAsWritten(const StashPaths& paths) {
    const files::ReadResult read = files::ReadWholeFile(paths.BackupFolder / kHistoryFileName);
    if (read.Error) return {};
    return ParseHistory(std::string_view(reinterpret_cast<const char*>(read.Bytes.data()), read.Bytes.size()));
}

bool Reachable(const StashPaths& paths, const HistoryEntry& entry) {
    std::error_code ec;
    return !entry.Backup.empty() && fs::is_regular_file(paths.BackupFolder / entry.Backup, ec);
}

History LoadHistory(const StashPaths& paths) {
    History history = ReadHistoryAsWritten(paths);
    const std::vector<std::string> files = history.Entries.empty() ? std::vector<std::string>() : FilesIn(paths.BackupFolder);
    History kept;
    for (std::size_t i = 0; i < history.Entries.size(); ++i) {
        HistoryEntry& entry = history.Entries[i];
        const bool reachable = !entry.Backup.empty() && std::ranges::binary_search(files, entry.Backup);
        if (i == history.Cursor) {
            kept.Cursor = kept.Entries.size();
            if (!reachable) entry.Backup.clear();
        } else if (!reachable) {
            continue;
        }
        kept.Entries.push_back(std::move(entry));
    }
    return kept;
}

void Reconcile(History& history, const StateHasher& current) {
    std::vector<HistoryEntry>& entries = history.Entries;
    if (!entries.empty() && current.Names(entries[history.Cursor].Hash)) {
        entries[history.Cursor].Hash = current.Hash();
        return;
    }
    if (!entries.empty()) {
        const std::size_t cursor = history.Cursor;
        const bool onlyInFile = entries[cursor].Backup.empty();
        entries.resize(cursor + 1);
        if (onlyInFile) entries.pop_back();
        // A step recorded whose bytes never reached the file: the file holds the state before it.
        if (onlyInFile && cursor > 0 && current.Names(entries.back().Hash)) {
            entries.back().Hash = current.Hash();
            history.Cursor = cursor - 1;
            return;
        }
    }
    entries.push_back({current.Hash(), {}, std::string(kOutsideLabel)});
    history.Cursor = entries.size() - 1;
}

files::FileError SaveHistory(const StashPaths& paths, const History& history) {
    const std::string text = FormatHistory(history);
    return files::ReplaceFile(paths.BackupFolder / kHistoryFileName,
                              {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace core::backup
