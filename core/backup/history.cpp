#include "core/backup/history.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace core::backup {

namespace fs = std::filesystem;

namespace {

// The first form held bare SHA-1 digests; the second says which hash each state has; the third
// adds each step's summary, its label and summary escaped so that a space never splits them.
constexpr std::string_view kFirstFormHeadLine = "qx7-history 1";
constexpr std::string_view kSecondFormHeadLine = "qx7-history 2";
constexpr std::string_view kHeadLine = "qx7-history 3";
constexpr std::string_view kCursorWord = "cursor ";
// A state's hash (37 characters at the least), a space, its backup or "-", and the line's end.
constexpr std::size_t kShortestStepLine = 40;

// The state's hash as recorded now, from a word of the given form; empty when it is none.
std::string HashOf(std::string_view word, bool firstForm) {
    if (!firstForm) return IsStateHash(word) ? std::string(word) : std::string();
    const std::string recorded = FromBareSha1(word);
    return IsStateHash(recorded) ? recorded : std::string();
}

// One line of free text as one word: line breaks become spaces (a state is one line), and "%",
// spaces and the other control characters are written as %XX.
std::string Escaped(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c == '\n' || c == '\r' ? ' ' : c);
        if (byte == '%' || byte <= ' ' || byte == 0x7F) {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text of an escaped word; nothing when a "%" is not followed by two digits.
std::optional<std::string> Unescaped(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        if (i + 2 >= word.size()) return std::nullopt;
        const int high = HexDigit(word[i + 1]);
        const int low = HexDigit(word[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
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
        text += entry.Hash + " " + (entry.Backup.empty() ? "-" : entry.Backup) + " " + Escaped(entry.Label) + " " +
                Escaped(entry.Summary) + "\n";
    }
    return text;
}

namespace {

// Splits off the first line, without its end, from text, which ends in one.
std::string_view TakeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
}

// One state's line; nothing when it is not one of the form's.
std::optional<HistoryEntry> ParseStep(std::string_view line, bool firstForm, bool thirdForm) {
    std::string hash = HashOf(TakeWord(line), firstForm);
    const std::string_view backup = TakeWord(line);
    if (hash.empty() || backup.empty() || backup.find('/') != std::string_view::npos ||
        backup.find('\\') != std::string_view::npos || backup.starts_with('.')) {
        return std::nullopt;
    }
    HistoryEntry entry{std::move(hash), backup == "-" ? std::string() : std::string(backup), {}, {}};
    if (!thirdForm) {
        entry.Label = line;
        return entry;
    }
    // Exactly two escaped words: a label and a summary, either of them empty.
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || line.find(' ', space + 1) != std::string_view::npos) return std::nullopt;
    std::optional<std::string> label = Unescaped(line.substr(0, space));
    std::optional<std::string> summary = Unescaped(line.substr(space + 1));
    if (!label || !summary) return std::nullopt;
    entry.Label = std::move(*label);
    entry.Summary = std::move(*summary);
    return entry;
}

}  // namespace

History ParseHistory(std::string_view text) {
    if (!text.empty() && !text.ends_with('\n')) return {};  // cut short: the last line has no end
    const std::string_view head = TakeLine(text);
    const std::string_view cursorLine = TakeLine(text);
    if (!cursorLine.starts_with(kCursorWord)) return {};
    const bool firstForm = head == kFirstFormHeadLine;
    const bool thirdForm = head == kHeadLine;
    if (!firstForm && !thirdForm && head != kSecondFormHeadLine) return {};
    History history;
    const std::string_view cursor = cursorLine.substr(kCursorWord.size());
    const auto [end, error] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), history.Cursor);
    if (error != std::errc{} || end != cursor.data() + cursor.size()) return {};
    // Room for all the states at once, without counting the lines: none is shorter than a hash
    // with its backup. A broken file of endless lines gets no more room than a long history.
    history.Entries.reserve(std::min<std::size_t>(text.size() / kShortestStepLine + 1, 1024));
    while (!text.empty()) {
        std::optional<HistoryEntry> entry = ParseStep(TakeLine(text), firstForm, thirdForm);
        if (!entry) return {};
        history.Entries.push_back(std::move(*entry));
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

void Reconcile(History& history, const StateHasher& current, std::string_view summary) {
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
    entries.push_back({current.Hash(), {}, std::string(kOutsideLabel), std::string(summary)});
    history.Cursor = entries.size() - 1;
}

files::FileError SaveHistory(const StashPaths& paths, const History& history) {
    const std::string text = FormatHistory(history);
    return files::ReplaceOwnFile(paths.BackupFolder / kHistoryFileName,
                              {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace core::backup
