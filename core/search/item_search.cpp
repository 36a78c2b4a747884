#include "core/search/item_search.h"

#include <algorithm>

namespace core {
namespace {

// Ends every field of a row: a unit separator, which no one types into a search box. The same
// byte inside a field is folded to a blank.
constexpr char kFieldEnd = '\x1f';

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

char Fold(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c == kFieldEnd ? ' ' : c;
}

void AppendFolded(std::string& out, std::string_view text) {
    for (const char c : text) out += Fold(c);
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
    for (const char c : typed) query.Text += c >= 'A' && c <= 'Z' ? Fold(c) : c;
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
