#include "core/search/item_search.h"

#include <algorithm>
#include <cstring>

namespace core {
namespace {

// Ends every field of a row: a unit separator, which no one types into a search box, and a query
// holding it matches nothing. The same byte inside a field only keeps a query from matching
// across it.
constexpr char kFieldEnd = '\x1f';

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lower-cases the ASCII letters of eight bytes at once: a byte gets 0x20 added when its high bit
// is clear and its value lies from 'A' to 'Z'. Bytes of multi-byte characters have the high bit.
std::uint64_t FoldEight(std::uint64_t bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t low = bytes & ~kHigh;
    const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
    const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t upper = atLeastA & ~pastZ & ~bytes & kHigh;
    return bytes | (upper >> 2);
}

void AppendFolded(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out.append(text);
    char* const folded = out.data() + start;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, folded + i, 8);
        eight = FoldEight(eight);
        std::memcpy(folded + i, &eight, 8);
    }
    for (; i < text.size(); ++i) folded[i] = Fold(folded[i]);
    out += kFieldEnd;
}

// Data as typed into the database: folded, its blanks left out, as a query's hex is.
void AppendFoldedHex(std::string& out, std::string_view data) {
    for (const char c : data) {
        if (!IsBlank(c)) out += Fold(c);
    }
    out += kFieldEnd;
}

void AppendLowerHex(std::string& out, std::span<const std::uint8_t> bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    for (const std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    out += kFieldEnd;
}

}  // namespace

SearchQuery PrepareQuery(std::string_view typed) {
    while (!typed.empty() && IsBlank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && IsBlank(typed.back())) typed.remove_suffix(1);
    SearchQuery query;
    query.Text.reserve(typed.size());
    for (const char c : typed) query.Text += Fold(c);
    for (const char c : query.Text) {
        if (!IsBlank(c)) query.Hex += c;
    }
    if (!std::ranges::all_of(query.Hex, IsHexDigit)) query.Hex.clear();
    return query;
}

template <typename Entries>
SearchIndex SearchIndex::FromEntries(const Entries& entries) {
    SearchIndex index;
    index.rowCount_ = entries.size();
    index.text_.Starts.reserve(entries.size() + 1);
    index.hex_.Starts.reserve(entries.size() + 1);
    // Both texts' room at once: growing them copies megabytes and touches fresh memory each time.
    std::size_t textSize = 0;
    std::size_t hexSize = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        textSize += entry.Name.size() + entry.Size.size() + entry.Description.size() + 3;
        hexSize += entry.Data.size() + 1;
    }
    index.text_.Text.reserve(textSize);
    index.hex_.Text.reserve(hexSize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        index.text_.Starts.push_back(index.text_.Text.size());
        AppendFolded(index.text_.Text, entry.Name);
        AppendFolded(index.text_.Text, entry.Size);
        AppendFolded(index.text_.Text, entry.Description);
        index.hex_.Starts.push_back(index.hex_.Text.size());
        AppendFoldedHex(index.hex_.Text, entry.Data);
    }
    index.text_.Starts.push_back(index.text_.Text.size());
    index.hex_.Starts.push_back(index.hex_.Text.size());
    return index;
}

SearchIndex SearchIndex::ForEntries(const EntryTable& entries) { return FromEntries(entries); }

SearchIndex SearchIndex::ForEntries(std::span<const DatabaseEntry> entries) { return FromEntries(entries); }

SearchIndex SearchIndex::ForRecords(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                                    const GridLayout& layout, const EntryTable& entries) {
    SearchIndex index;
    index.rowCount_ = items.size();
    index.text_.Starts.reserve(items.size() + 1);
    index.hex_.Starts.reserve(items.size() + 1);
    std::size_t hexSize = 0;
    for (const StashItem& item : items) hexSize += 2 * item.Size + 1;
    index.hex_.Text.reserve(hexSize);
    for (std::size_t r = 0; r < items.size(); ++r) {
        index.text_.Starts.push_back(index.text_.Text.size());
        const std::optional<std::size_t> entry = r < layout.RecordCount() ? layout.EntryOf(r) : std::nullopt;
        if (entry && *entry < entries.size()) {
            const EntryView named = entries[*entry];
            AppendFolded(index.text_.Text, named.Name);
            AppendFolded(index.text_.Text, named.Size);
            AppendFolded(index.text_.Text, named.Description);
        } else {
            index.text_.Text.append(3, kFieldEnd);
        }
        index.hex_.Starts.push_back(index.hex_.Text.size());
        AppendLowerHex(index.hex_.Text, ItemBytes(bytes, items[r]));
    }
    index.text_.Starts.push_back(index.text_.Text.size());
    index.hex_.Starts.push_back(index.hex_.Text.size());
    return index;
}

void SearchIndex::MarkRows(const Folded& folded, std::string_view needle, std::vector<std::uint8_t>& matches) {
    const std::string_view text = folded.Text;
    const auto starts = folded.Starts.begin();
    std::size_t row = 0;
    std::size_t at = text.find(needle);
    while (at != std::string_view::npos) {
        // Hits come in order: the row holding this one lies at or after the last.
        row = static_cast<std::size_t>(std::upper_bound(starts + static_cast<std::ptrdiff_t>(row + 1), folded.Starts.end(), at) -
                                       starts) - 1;
        matches[row] = 1;
        at = text.find(needle, folded.Starts[row + 1]);
    }
}

std::vector<std::uint8_t> SearchIndex::Match(const SearchQuery& query) const {
    if (query.Empty()) return std::vector<std::uint8_t>(rowCount_, 1);
    std::vector<std::uint8_t> matches(rowCount_, 0);
    if (rowCount_ == 0) return matches;
    if (query.Text.find(kFieldEnd) == std::string::npos) MarkRows(text_, query.Text, matches);
    if (!query.Hex.empty()) MarkRows(hex_, query.Hex, matches);
    return matches;
}

}  // namespace core
