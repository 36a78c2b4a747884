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

// Splits off the first line, without its end, from text; the last line may have none.
std::string_view TakeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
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

namespace {

enum class Form { First, Second, Third };

// What a head line says: a form, none of them (damaged), or a later form than this version
// knows ("qx7-history" and another number), whose lines it cannot tell from damage.
enum class Head { First, Second, Third, Damaged, Later };

Head HeadOf(std::string_view head) {
    if (head == kFirstFormHeadLine) return Head::First;
    if (head == kSecondFormHeadLine) return Head::Second;
    if (head == kHeadLine) return Head::Third;
    constexpr std::string_view kWord = "qx7-history ";
    const std::string_view number = head.starts_with(kWord) ? head.substr(kWord.size()) : std::string_view{};
    if (!number.empty() && std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; })) return Head::Later;
    return Head::Damaged;
}

// The number on a cursor line; nothing when the line is none.
std::optional<std::size_t> CursorOf(std::string_view line) {
    if (!line.starts_with(kCursorWord)) return std::nullopt;
    const std::string_view number = line.substr(kCursorWord.size());
    std::size_t cursor = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), cursor);
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    return cursor;
}

// The states in rest, one a line in form, with the cursor on the state of line number cursor
// (counted among the lines that are not empty). damaged: what was found wrong before them.
ParsedHistory ReadSteps(std::string_view rest, Form form, std::optional<std::size_t> cursor, bool damaged) {
    ParsedHistory parsed;
    parsed.Damaged = damaged;
    // Room for all the states at once, without counting the lines: none is shorter than a hash
    // with its backup. A broken file of endless lines gets no more room than a long history.
    History& history = parsed.Readable;
    history.Entries.reserve(std::min<std::size_t>(rest.size() / kShortestStepLine + 1, 1024));
    std::optional<std::size_t> cursorKept;
    for (std::size_t line = 0; !rest.empty();) {
        const std::string_view stepLine = TakeLine(rest);
        // A doubled line end is no state: it does not move the cursor's line either.
        std::optional<HistoryEntry> entry;
        if (!stepLine.empty()) entry = ParseStep(stepLine, form == Form::First, form == Form::Third);
        parsed.Damaged = parsed.Damaged || !entry;
        if (entry && cursor == line) cursorKept = history.Entries.size();
        if (entry) history.Entries.push_back(std::move(*entry));
        if (!stepLine.empty()) ++line;
    }
    const bool emptyAsWritten = history.Entries.empty() && !parsed.Damaged && cursor == 0u;
    parsed.CursorLost = !cursorKept && !emptyAsWritten;
    parsed.Damaged = parsed.Damaged || parsed.CursorLost;
    history.Cursor = cursorKept.value_or(history.Entries.empty() ? 0 : history.Entries.size() - 1);
    return parsed;
}

}  // namespace

ParsedHistory ReadHistoryText(std::string_view text) {
    if (text.empty()) return {};
    const bool cutShort = !text.ends_with('\n');  // the last line has no end
    std::string_view rest = text;
    const std::string_view headLine = TakeLine(rest);
    const Head head = HeadOf(headLine);
    if (head == Head::Later) return {{}, true, false};
    // A damaged head that is in fact the cursor line (the head lost) is read as one.
    if (head == Head::Damaged && CursorOf(headLine)) rest = text;
    std::optional<std::size_t> cursor;
    if (CursorOf(rest.substr(0, rest.find('\n')))) cursor = CursorOf(TakeLine(rest));
    const bool damaged = cutShort || head == Head::Damaged;
    switch (head) {
        case Head::First: return ReadSteps(rest, Form::First, cursor, damaged);
        case Head::Second: return ReadSteps(rest, Form::Second, cursor, damaged);
        case Head::Third: return ReadSteps(rest, Form::Third, cursor, damaged);
        case Head::Damaged:
        case Head::Later: break;
    }
    // No head to tell the form: the one that reads the most states, the newest if several do.
    ParsedHistory best = ReadSteps(rest, Form::Third, cursor, true);
    for (const Form form : {Form::Second, Form::First}) {
        ParsedHistory read = ReadSteps(rest, form, cursor, true);
        if (read.Readable.Entries.size() > best.Readable.Entries.size()) best = std::move(read);
    }
    return best;
}

History ParseHistory(std::string_view text) { return ReadHistoryText(text).Readable; }

void PlaceCursorOn(History& history, const StateHasher& current) {
    if (history.Entries.empty()) return;
    history.Cursor = history.Entries.size() - 1;
    for (std::size_t i = history.Entries.size(); i-- > 0;) {
        if (!current.Names(history.Entries[i].Hash)) continue;
        history.Cursor = i;
        return;
    }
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
        // A step recorded whose bytes never reached the file: the file holds the state before it.
        // (With a backup, the cursor's state did reach the file: the state before is another
        // program's step, after which the cursor's state stays to be undone to.)
        if (onlyInFile && cursor > 0 && current.Names(entries[cursor - 1].Hash)) {
            entries.resize(cursor);
            entries[cursor - 1].Hash = current.Hash();
            history.Cursor = cursor - 1;
            return;
        }
        // A redo, or a redone state another program wrote, that reached the file before the
        // history followed: the cursor moves on, and what could be redone after it stays.
        if (cursor + 1 < entries.size() && current.Names(entries[cursor + 1].Hash)) {
            entries[cursor + 1].Hash = current.Hash();
            history.Cursor = cursor + 1;
            if (onlyInFile) {
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(cursor));
                history.Cursor = cursor;
            }
            return;
        }
        entries.resize(cursor + 1);
        if (onlyInFile) entries.pop_back();
    }
    entries.push_back({current.Hash(), {}, std::string(kOutsideLabel), std::string(summary)});
    history.Cursor = entries.size() - 1;
}

namespace {

// history.txt.damaged, then history.txt.damaged.1, .2, ...
fs::path SetAsideName(const StashPaths& paths, int number) {
    std::string name = kDamagedHistoryFileName;
    if (number > 0) name += "." + std::to_string(number);
    return paths.BackupFolder / name;
}

constexpr int kSetAsideNames = 100;

}  // namespace

SetAsideHistory SetAsideDamagedHistory(const StashPaths& paths) {
    const fs::path file = paths.BackupFolder / kHistoryFileName;
    const files::ReadResult read = files::ReadWholeFile(file);
    if (read.Error.Kind == files::FileErrorKind::NotFound) return {};
    if (read.Error) return {read.Error, {}};
    if (!ReadHistoryText({reinterpret_cast<const char*>(read.Bytes.data()), read.Bytes.size()}).Damaged) return {};
    // A name is never written over: the first free one takes the copy, unless one of them holds
    // these bytes already (set aside before, by this program or another).
    for (int number = 0; number < kSetAsideNames; ++number) {
        const fs::path aside = SetAsideName(paths, number);
        files::FileError error;
        if (!files::AnythingAt(aside, error)) {
            if (files::FileError written = files::ReplaceOwnFile(aside, read.Bytes)) return {written, {}};
            const std::u8string name = aside.filename().u8string();
            return {{}, std::string(name.begin(), name.end())};
        }
        if (error) return {error, {}};
        const files::ReadResult held = files::ReadWholeFile(aside);
        if (!held.Error && held.Bytes == read.Bytes) return {};
    }
    return {{files::FileErrorKind::WriteFailed, "no free name to set the damaged history aside", {}}, {}};
}

files::FileError SaveHistory(const StashPaths& paths, const History& history) {
    if (SetAsideHistory aside = SetAsideDamagedHistory(paths); aside.Error) return aside.Error;
    const std::string text = FormatHistory(history);
    return files::ReplaceOwnFile(paths.BackupFolder / kHistoryFileName,
                              {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace core::backup
