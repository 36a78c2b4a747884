// The database text on any input: the parse never crashes, gives what the plain reading a line
// at a time gives, and the same when the text comes in pieces; its result is a fixed point of
// format-then-parse, entries that the format can hold come back unchanged, and both ways of the
// UTF-8 check agree with a plain decoder. The collection's steps over the parsed entries: a merge of a
// database into itself adds nothing, removing the duplicates leaves every key once, and a
// merge adds each new item once under a name no other entry has.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/collection.h"
#include "core/database/item_database.h"
#include "core/database/utf8.h"
#include "core/identify/template_index.h"
#include "core/stash/stash_file.h"
#include "tests/support/database_reference.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// A code point at a time, straight from the definition: shortest form, no surrogates, at most
// U+10FFFF.
bool DecodesAsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length;
        if (lead < 0x80) length = 1;
        else if ((lead & 0xE0) == 0xC0) length = 2;
        else if ((lead & 0xF0) == 0xE0) length = 3;
        else if ((lead & 0xF8) == 0xF0) length = 4;
        else return false;
        std::uint32_t code = lead & (0xFFu >> (length == 1 ? 1 : length + 1));
        if (text.size() - i < static_cast<std::size_t>(length)) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// Fields the format can hold: "|" becomes "!" and the CR of every CR LF becomes a blank.
std::string Storable(std::string_view raw) {
    std::string field(raw);
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '|') field[i] = '!';
        if (field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n') field[i] = ' ';
    }
    return field;
}

// The input cut at every NUL into fields, four to an entry.
std::vector<core::DatabaseEntry> StorableEntries(std::string_view input) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0') {
            fields.push_back(Storable(input.substr(start, i - start)));
            start = i + 1;
        }
    }
    std::vector<core::DatabaseEntry> entries;
    for (std::size_t f = 0; f + 4 <= fields.size(); f += 4) {
        entries.push_back({fields[f], fields[f + 1], fields[f + 2], fields[f + 3]});
    }
    return entries;
}

// Two Data texts have one key exactly when the template index takes the second's record for the
// first (both records of seven bytes or more), or neither is such a record and they are equal.
void CheckKeys(std::string_view a, std::string_view b) {
    const auto record = [](std::string_view data) {
        std::optional<std::vector<std::uint8_t>> bytes = core::DecodeHex(data);
        return bytes && bytes->size() >= core::kSignatureSize ? bytes : std::nullopt;
    };
    const std::optional<std::vector<std::uint8_t>> first = record(a), second = record(b);
    const std::vector<core::DatabaseEntry> one = {{"", "", "", std::string(a)}};
    const bool same = first && second ? core::TemplateIndex::Build(one).Find(*second).has_value() : !first && !second && a == b;
    Check((core::EntryKey(a) == core::EntryKey(b)) == same);
}

// PlanMerge and DuplicateEntries over entries, whose fields hold no "|" (they were parsed).
void CheckCollection(const std::vector<core::DatabaseEntry>& entries) {
    for (std::size_t i = 0; i < entries.size() && i < 8; ++i) {
        for (std::size_t j = 0; j < entries.size() && j < 8; ++j) CheckKeys(entries[i].Data, entries[j].Data);
    }
    const core::EntryTable table(entries);
    const core::MergePlan own = core::PlanMerge(table, entries);
    Check(own.Added.empty() && own.Skipped == entries);

    const std::vector<std::size_t> duplicates = core::DuplicateEntries(table);
    std::vector<core::DatabaseEntry> kept;
    std::set<std::string> keptKeys;
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (next < duplicates.size() && duplicates[next] == i) {
            ++next;
            Check(keptKeys.contains(core::EntryKey(entries[i].Data)));  // an earlier entry is kept for it
        } else {
            kept.push_back(entries[i]);
            Check(keptKeys.insert(core::EntryKey(entries[i].Data)).second);
        }
    }
    Check(next == duplicates.size());  // ascending, each an index of entries
    Check(core::DuplicateEntries(core::EntryTable(kept)).empty());

    // The first half as ours, the rest as theirs.
    const std::size_t half = entries.size() / 2;
    const std::vector<core::DatabaseEntry> ours(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(half));
    const std::span<const core::DatabaseEntry> theirs(entries.begin() + static_cast<std::ptrdiff_t>(half), entries.end());
    const core::MergePlan plan = core::PlanMerge(core::EntryTable(ours), theirs);
    Check(plan.Added.size() + plan.Skipped.size() == theirs.size());
    std::set<std::string> names, keys;
    for (const core::DatabaseEntry& entry : ours) {
        names.insert(entry.Name);
        keys.insert(core::EntryKey(entry.Data));
    }
    for (const core::DatabaseEntry& entry : plan.Added) {
        Check(names.insert(entry.Name).second);
        Check(keys.insert(core::EntryKey(entry.Data)).second);
    }
    for (const core::DatabaseEntry& entry : plan.Skipped) Check(keys.contains(core::EntryKey(entry.Data)));
}

// The text fed a piece at a time (sizes from its own bytes) reads as the whole text at once:
// the byte-order mark skipped, then the document when the rest is UTF-8.
void CheckReadInPieces(std::string_view text, const core::DatabaseDocument& document) {
    core::DatabaseTextReader reader;
    reader.ExpectSize(text.size() / 2);
    for (std::size_t at = 0, n = 0; at < text.size(); ++n) {
        const std::size_t size = 1 + static_cast<unsigned char>(text[n % text.size()]) % 37;
        reader.Add(text.substr(at, size));
        at += size;
    }
    const std::optional<core::DatabaseDocument> pieces = reader.Finish();
    const std::string_view rest = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
    Check(pieces.has_value() == core::IsValidUtf8(rest));
    if (!pieces) return;
    Check(*pieces == (rest.size() == text.size() ? document : core::ParseDatabaseDocument(rest)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::vector<core::DatabaseEntry> entries = core::ParseDatabaseText(text);
    const std::string formatted = core::FormatDatabaseText(entries);
    Check(core::ParseDatabaseText(formatted) == entries);
    Check(core::FormatDatabaseText(core::ParseDatabaseText(formatted)) == formatted);

    const core::DatabaseDocument document = core::ParseDatabaseDocument(text);
    Check(document == testing_support::ReferenceDatabaseDocument(text));
    Check(document.Entries == entries);
    for (const std::string& line : document.SkippedLines) Check(!line.empty());
    const std::string documentText = core::FormatDatabaseDocument(document.Entries, document.SkippedLines);
    Check(core::ParseDatabaseDocument(documentText) == document);

    CheckReadInPieces(text, document);

    const std::vector<core::DatabaseEntry> storable = StorableEntries(text);
    Check(core::ParseDatabaseText(core::FormatDatabaseText(storable)) == storable);

    const bool utf8 = DecodesAsUtf8(text);
    Check(core::IsValidUtf8(text) == utf8);
    Check(core::utf8::IsValidByTable(text) == utf8);
    if (core::utf8::BlocksSupported()) Check(core::utf8::IsValidByBlocks(text) == utf8);

    CheckCollection(entries);
    return 0;
}
