// Merge3 in the manner of diff3: each side is matched line by line against base (a shortest
// edit script, Myers' algorithm), base lines that both sides kept are the fixed points, and
// the stretches between them are taken from whichever side changed them.
#include "core/database/merge3.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace core {
namespace {

using Lines = std::span<const std::string_view>;

constexpr std::ptrdiff_t kNoMatch = -1;

// Beyond this many edits between base and one side, the part of the files between their
// common start and end counts as replaced whole: a file rewritten by another program merges
// in bounded time, and its lines are still all kept.
constexpr std::ptrdiff_t kMaxEdits = 1000;

// For each base line, the line of side it was kept as, or kNoMatch when side removed it.
struct Matching {
    std::vector<std::ptrdiff_t> baseToSide;
    std::vector<bool> sideKept;  // side line i is a kept base line (not one that side added)
};

// Lines as small numbers, equal lines equal numbers, so that the edit search compares ints.
class LineIds {
public:
    std::vector<int> Of(Lines lines, std::size_t from, std::size_t to) {
        std::vector<int> ids;
        ids.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            ids.push_back(ids_.try_emplace(lines[i], static_cast<int>(ids_.size())).first->second);
        }
        return ids;
    }

private:
    std::unordered_map<std::string_view, int> ids_;
};

// Myers' greedy search for a shortest edit script from a to b, keeping the furthest point of
// every diagonal after each step so that the path can be traced back. Calls match(i, j) for
// each pair of kept lines, last pair first. False when more than kMaxEdits edits are needed.
template <typename OnMatch>
bool ShortestEdit(const std::vector<int>& a, const std::vector<int>& b, OnMatch&& match) {
    const auto n = static_cast<std::ptrdiff_t>(a.size());
    const auto m = static_cast<std::ptrdiff_t>(b.size());
    const std::ptrdiff_t maxD = std::min(n + m, kMaxEdits);
    const std::ptrdiff_t offset = maxD + 1;
    std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * maxD + 3), 0);
    std::vector<std::vector<std::ptrdiff_t>> trace;  // trace[d][k + d]: furthest x on diagonal k after step d
    const auto at = [&](std::ptrdiff_t k) -> std::ptrdiff_t& { return v[static_cast<std::size_t>(k + offset)]; };

    for (std::ptrdiff_t d = 0; d <= maxD; ++d) {
        bool done = false;
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            std::ptrdiff_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            std::ptrdiff_t y = x - k;
            while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) ++x, ++y;
            at(k) = x;
            if (x >= n && y >= m) done = true;
        }
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        if (!done) continue;

        // Back from the end, one step at a time; the diagonal run after each edit is kept lines.
        std::ptrdiff_t x = n;
        std::ptrdiff_t y = m;
        for (std::ptrdiff_t step = d; step > 0; --step) {
            const std::vector<std::ptrdiff_t>& before = trace[static_cast<std::size_t>(step - 1)];
            const auto prev = [&](std::ptrdiff_t k) { return before[static_cast<std::size_t>(k + step - 1)]; };
            const std::ptrdiff_t k = x - y;
            const std::ptrdiff_t prevK = (k == -step || (k != step && prev(k - 1) < prev(k + 1))) ? k + 1 : k - 1;
            const std::ptrdiff_t prevX = prev(prevK);
            const std::ptrdiff_t prevY = prevX - prevK;
            while (x > prevX && y > prevY) match(--x, --y);
            x = prevX;
            y = prevY;
        }
        while (x > 0 && y > 0) match(--x, --y);
        return true;
    }
    return false;
}

Matching Match(Lines base, Lines side) {
    Matching result{std::vector<std::ptrdiff_t>(base.size(), kNoMatch), std::vector<bool>(side.size(), false)};
    const auto keep = [&result](std::size_t b, std::size_t s) {
        result.baseToSide[b] = static_cast<std::ptrdiff_t>(s);
        result.sideKept[s] = true;
    };
    // The common start and end are kept as they are; most saves change a line or two.
    std::size_t head = 0;
    while (head < base.size() && head < side.size() && base[head] == side[head]) keep(head, head), ++head;
    std::size_t tail = 0;
    while (tail < base.size() - head && tail < side.size() - head &&
           base[base.size() - 1 - tail] == side[side.size() - 1 - tail]) {
        keep(base.size() - 1 - tail, side.size() - 1 - tail);
        ++tail;
    }
    LineIds ids;
    const std::vector<int> a = ids.Of(base, head, base.size() - tail);
    const std::vector<int> b = ids.Of(side, head, side.size() - tail);
    ShortestEdit(a, b, [&](std::ptrdiff_t i, std::ptrdiff_t j) {
        keep(head + static_cast<std::size_t>(i), head + static_cast<std::size_t>(j));
    });
    return result;
}

bool SameLines(Lines a, Lines b) { return std::ranges::equal(a, b); }

using Side = MergedLine::Side;

void Append(std::vector<MergedLine>& out, Side side, std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out.push_back({side, from + i});
}

// The lines of one side's stretch that the side added itself.
void AppendAdded(std::vector<MergedLine>& out, Side side, const std::vector<bool>& kept, std::size_t from,
                 std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (!kept[i]) out.push_back({side, i});
    }
}

}  // namespace

std::vector<std::string_view> Merge3(Lines base, Lines ours, Lines theirs) {
    std::vector<std::string_view> lines;
    for (const MergedLine& line : Merge3Lines(base, ours, theirs)) {
        lines.push_back(line.From == Side::Ours ? ours[line.Index] : theirs[line.Index]);
    }
    return lines;
}

std::vector<MergedLine> Merge3Lines(Lines base, Lines ours, Lines theirs) {
    const Matching oursMatch = Match(base, ours);
    const Matching theirsMatch = Match(base, theirs);
    std::vector<MergedLine> merged;
    merged.reserve(std::max(ours.size(), theirs.size()));

    std::size_t b = 0, o = 0, t = 0;
    for (;;) {
        // The next base line both sides kept, or the end of all three.
        std::size_t fixed = b;
        while (fixed < base.size() &&
               (oursMatch.baseToSide[fixed] == kNoMatch || theirsMatch.baseToSide[fixed] == kNoMatch)) {
            ++fixed;
        }
        const bool atEnd = fixed == base.size();
        const std::size_t oEnd = atEnd ? ours.size() : static_cast<std::size_t>(oursMatch.baseToSide[fixed]);
        const std::size_t tEnd = atEnd ? theirs.size() : static_cast<std::size_t>(theirsMatch.baseToSide[fixed]);
        const Lines baseStretch = base.subspan(b, fixed - b);
        const Lines oursStretch = ours.subspan(o, oEnd - o);
        const Lines theirsStretch = theirs.subspan(t, tEnd - t);

        if (SameLines(oursStretch, baseStretch)) {
            Append(merged, Side::Theirs, t, theirsStretch.size());
        } else if (SameLines(theirsStretch, baseStretch) || SameLines(oursStretch, theirsStretch)) {
            Append(merged, Side::Ours, o, oursStretch.size());
        } else {
            // Both changed this place: every base line here was removed by at least one side,
            // so what stays is what each side added.
            AppendAdded(merged, Side::Theirs, theirsMatch.sideKept, t, theirsStretch.size());
            AppendAdded(merged, Side::Ours, oursMatch.sideKept, o, oursStretch.size());
        }
        if (atEnd) return merged;
        merged.push_back({Side::Ours, oEnd});
        b = fixed + 1;
        o = oEnd + 1;
        t = tEnd + 1;
    }
}

}  // namespace core
