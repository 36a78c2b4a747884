#include "core/database/text_change.h"

#include <algorithm>
#include <cstring>

namespace core {
namespace {

constexpr std::size_t kBlock = 4096;  // compared with memcmp first, then byte by byte
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

std::size_t OffsetIn(std::string_view text, std::string_view line) { return static_cast<std::size_t>(line.data() - text.data()); }

bool CrLfAt(std::string_view text, std::size_t at) { return text.substr(at, kCrLf.size()) == kCrLf; }

// Both ways of cutting that SplitChangedText takes over cut the text at every CR LF first, and
// each piece between two of them the same wherever it stands.
struct KeptLines {
    std::size_t Head = 0;       // lines [0, Head) end in a CR LF inside the common start
    std::size_t HeadBytes = 0;  // where the text after them begins
    std::size_t Tail = 0;       // lines [Tail, end) follow a CR LF inside the common end
};

KeptLines KeptLinesOf(std::string_view from, std::span<const std::string_view> fromLines, const TextChange& change) {
    KeptLines kept;
    for (std::size_t i = 0; i < fromLines.size(); ++i) {
        const std::size_t end = OffsetIn(from, fromLines[i]) + fromLines[i].size();
        if (end + kCrLf.size() > change.Start) break;
        if (CrLfAt(from, end)) kept.Head = i + 1, kept.HeadBytes = end + kCrLf.size();
    }
    const std::size_t commonEndFrom = change.Start + change.Removed;
    kept.Tail = fromLines.size();
    for (std::size_t i = fromLines.size(); i > kept.Head; --i) {
        const std::size_t start = OffsetIn(from, fromLines[i - 1]);
        if (start < commonEndFrom + kCrLf.size()) break;
        if (CrLfAt(from, start - kCrLf.size())) kept.Tail = i - 1;
    }
    return kept;
}

}  // namespace

TextChange ChangeBetween(std::string_view from, std::string_view to) {
    const std::size_t start = CommonStart(from, to);
    const std::size_t end = CommonEnd(from, to, std::min(from.size(), to.size()) - start);
    return {start, from.size() - start - end, to.size() - start - end};
}

std::vector<std::string_view> SplitChangedText(std::string_view from, std::span<const std::string_view> fromLines,
                                               std::string_view to, const TextChange& change, LineEnds ends) {
    if (ends == LineEnds::Lf) return SplitDatabaseLines(to, ends);
    const KeptLines kept = KeptLinesOf(from, fromLines, change);
    // The common end stands shift bytes further on in to.
    const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(to.size()) - static_cast<std::ptrdiff_t>(from.size());
    const std::size_t middleEnd =
        kept.Tail < fromLines.size() ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(OffsetIn(from, fromLines[kept.Tail])) + shift) : to.size();
    const std::string_view middle = to.substr(kept.HeadBytes, middleEnd - kept.HeadBytes);
    // A byte-order mark is dropped only at the start of the whole text.
    if (kept.HeadBytes > 0 && middle.starts_with(kByteOrderMark)) return SplitDatabaseLines(to, ends);

    const std::vector<std::string_view> cut = SplitDatabaseLines(middle, ends);
    std::vector<std::string_view> lines;
    lines.reserve(kept.Head + cut.size() + fromLines.size() - kept.Tail);
    const auto moveOver = [&](std::size_t first, std::size_t last, std::ptrdiff_t by) {
        for (std::size_t i = first; i < last; ++i) {
            lines.emplace_back(to.data() + (fromLines[i].data() - from.data()) + by, fromLines[i].size());
        }
    };
    moveOver(0, kept.Head, 0);
    lines.insert(lines.end(), cut.begin(), cut.end());
    moveOver(kept.Tail, fromLines.size(), shift);
    return lines;
}

}  // namespace core
