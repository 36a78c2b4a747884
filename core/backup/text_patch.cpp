/*
 * Stores a change of a text as one replaced span and rebuilds the new text from it. MakeTextPatch
 * measures the shared start, then the shared end, and writes the offset, the removed length and
 * the bytes between. ApplyTextPatch checks these against the size of from, not its content, so
 * from must be the very text the patch was made of.
 */
#include "core/backup/text_patch.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace core::backup {

namespace {

constexpr std::string_view kHead = "qx7-patch 1 ";
constexpr std::size_t kBlock = 4096;  // compared with memcmp first, then byte by byte

std::size_t CommonStart(std::string_view a, std::string_view b) {
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t n = 0;
    while (n + kBlock <= most && std::memcmp(a.data() + n, b.data() + n, kBlock) == 0) n += kBlock;
    while (n < most && a[n] == b[n]) ++n;
    return n;
}

std::size_t CommonEnd(std::string_view a, std::string_view b, std::size_t most) {
    std::size_t n = 0;
    while (n + kBlock <= most && std::memcmp(a.data() + a.size() - n - kBlock, b.data() + b.size() - n - kBlock, kBlock) == 0) {
        n += kBlock;
    }
    while (n < most && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return n;
}

bool ReadNumber(std::string_view& text, char end, std::size_t& value) {
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The bounds test comes before *stop, as the number may run to the end of text.
    if (error != std::errc{} || stop == text.data() + text.size() || *stop != end) return false;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + 1);
    return true;
}

}  // namespace

std::string MakeTextPatch(std::string_view from, std::string_view to) {
    const std::size_t start = CommonStart(from, to);
    // The end may use only what the start left, or the two would overlap: for "aa" to "aaa" the
    // start takes 2 and the end 0, so nothing is removed and "a" is inserted.
    const std::size_t end = CommonEnd(from, to, std::min(from.size(), to.size()) - start);
    const std::string_view inserted = to.substr(start, to.size() - start - end);
    std::string patch(kHead);
    patch += std::to_string(start) + ' ' + std::to_string(from.size() - start - end) + '\n';
    patch += inserted;
    return patch;
}

std::optional<std::string> ApplyTextPatch(std::string_view from, std::string_view patch) {
    if (!patch.starts_with(kHead)) return std::nullopt;
    patch.remove_prefix(kHead.size());
    std::size_t start = 0, removed = 0;
    if (!ReadNumber(patch, ' ', start) || !ReadNumber(patch, '\n', removed)) return std::nullopt;
    // The first test keeps the subtraction from wrapping; start + removed could overflow.
    if (start > from.size() || removed > from.size() - start) return std::nullopt;
    std::string to;
    to.reserve(from.size() - removed + patch.size());
    to.append(from.substr(0, start)).append(patch).append(from.substr(start + removed));
    return to;
}

}  // namespace core::backup
