/*
 * Writes a change of a text as a header with two numbers and the inserted bytes, and rebuilds the
 * new text from the old one and that patch.
 */
#include "core/backup/text_patch.h"

#include <charconv>

#include "core/database/text_change.h"

namespace core::backup {

namespace {

constexpr std::string_view kHead = "qx7-patch 1 ";

bool ReadNumber(std::string_view& text, char end, std::size_t& value) {
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number that runs to the end of the text is refused too, before stop is read.
    if (error != std::errc{} || stop == text.data() + text.size() || *stop != end) return false;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + 1);
    return true;
}

}  // namespace

std::string MakeTextPatch(std::string_view from, std::string_view to) { return MakeTextPatch(to, core::ChangeBetween(from, to)); }

std::string MakeTextPatch(std::string_view to, const core::TextChange& change) {
    std::string patch(kHead);
    patch += std::to_string(change.Start) + ' ' + std::to_string(change.Removed) + '\n';
    // Start 2, Removed 1 and Inserted 1 with to "abXd" give the header numbers "2 1" and the body
    // "X".
    patch += to.substr(change.Start, change.Inserted);
    return patch;
}

std::optional<std::string> ApplyTextPatch(std::string_view from, std::string_view patch) {
    if (!patch.starts_with(kHead)) return std::nullopt;
    patch.remove_prefix(kHead.size());
    std::size_t start = 0, removed = 0;
    if (!ReadNumber(patch, ' ', start) || !ReadNumber(patch, '\n', removed)) return std::nullopt;
    // Compared by subtraction, since start + removed could wrap around; the first test keeps
    // from.size() - start from doing so.
    if (start > from.size() || removed > from.size() - start) return std::nullopt;
    std::string to;
    to.reserve(from.size() - removed + patch.size());
    to.append(from.substr(0, start)).append(patch).append(from.substr(start + removed));
    return to;
}

}  // namespace core::backup
