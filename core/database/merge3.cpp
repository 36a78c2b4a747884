// Merge3 in the manner of diff3: each side is matched line by line against base (a shortest
// edit script, Myers' algorithm, and where that takes too many edits, the lines found once on
// each side as fixed points in between), base lines that both sides kept are the fixed points, and
// the stretches between them are taken from whichever side changed them.
#include "core/database/merge3.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace core {
namespace {

using Lines = std::span<const std::string_view>;

constexpr std::ptrdiff_t kNoMatch = -1;

// Beyond this many edits between two stretches of lines, the edit search gives up on them: a
// file rewritten by another program merges in bounded time. The stretch is then matched by its
// lines that occur once on each side (below), and only where none are found does it count as
// replaced whole, its lines still all kept.
constexpr std::ptrdiff_t kMaxEdits = 1000;

// The edit searches of one match together take no more steps than this, however many stretches
// the unique lines cut a file into.
constexpr std::ptrdiff_t kEditSearchBudget = 64 * kMaxEdits;

// Nor do the searches for unique lines look at more lines than this many times those of the
// two sides: stretches left then count as replaced whole.
constexpr std::size_t kAnchorSearchRounds = 32;

// For each base line, the line of side it was kept as, or kNoMatch when side removed it.
struct Matching {
    std::vector<std::ptrdiff_t> baseToSide;
    std::vector<bool> sideKept;  // side line i is a kept base line (not one that side added)
};

// Lines as small numbers, equal lines equal numbers, so that the edit search compares ints.
class LineIds {
public:
    // Room for lines distinct lines at once: growing the table as it fills would cost more than
    // numbering them.
    explicit LineIds(std::size_t lines) { ids_.reserve(lines); }

    std::vector<int> Of(Lines lines, std::size_t from, std::size_t to) {
        std::vector<int> ids;
        ids.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            ids.push_back(ids_.try_emplace(lines[i], static_cast<int>(ids_.size())).first->second);
        }
        return ids;
    }
    std::size_t Count() const { return ids_.size(); }

private:
    std::unordered_map<std::string_view, int> ids_;
};

using Ids = std::span<const int>;

// Myers' greedy search for a shortest edit script from a to b, keeping the furthest point of
// every diagonal after each step so that the path can be traced back. Calls match(i, j) for
// each pair of kept lines, last pair first. Returns the number of edits, or kNoMatch (having
// called nothing) when more than maxEdits are needed.
template <typename OnMatch>
std::ptrdiff_t ShortestEdit(Ids a, Ids b, std::ptrdiff_t maxEdits, OnMatch&& match) {
    const auto n = static_cast<std::ptrdiff_t>(a.size());
    const auto m = static_cast<std::ptrdiff_t>(b.size());
    const std::ptrdiff_t maxD = std::min(n + m, maxEdits);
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
        return d;
    }
    return kNoMatch;
}

// A stretch of a against one of b, as halves [A0, A1) and [B0, B1).
struct Stretch {
    std::size_t A0, A1, B0, B1;
};

// Matches the lines of two id lists: the edit search where it finishes within kMaxEdits, else
// the lines found once in each stretch of a and once in the same stretch of b, as many of them
// as keep their order (patience sorting), with the stretches between them matched the same way.
// A line that only the file has around an entry, however many, no longer hides that entry.
class LineMatcher {
public:
    LineMatcher(Ids a, Ids b, std::size_t idCount, std::function<void(std::size_t, std::size_t)> keep)
        : a_(a),
          b_(b),
          keep_(std::move(keep)),
          idCount_(idCount),
          anchorBudget_(kAnchorSearchRounds * (a.size() + b.size())) {}

    void Run() {
        std::vector<Stretch> work{{0, a_.size(), 0, b_.size()}};
        while (!work.empty()) {
            Stretch s = work.back();
            work.pop_back();
            KeepCommonEnds(s);
            if (s.A0 == s.A1 || s.B0 == s.B1) continue;
            if (SearchEdits(s)) continue;
            const std::vector<std::pair<std::size_t, std::size_t>> anchors = UniqueAnchors(s);
            std::size_t a = s.A0, b = s.B0;
            for (const auto& [i, j] : anchors) {
                keep_(i, j);
                work.push_back({a, i, b, j});
                a = i + 1;
                b = j + 1;
            }
            if (!anchors.empty()) work.push_back({a, s.A1, b, s.B1});
            // No anchor: the stretch counts as replaced whole.
        }
    }

private:
    void KeepCommonEnds(Stretch& s) {
        while (s.A0 < s.A1 && s.B0 < s.B1 && a_[s.A0] == b_[s.B0]) keep_(s.A0++, s.B0++);
        while (s.A0 < s.A1 && s.B0 < s.B1 && a_[s.A1 - 1] == b_[s.B1 - 1]) keep_(--s.A1, --s.B1);
    }

    // The shortest edit script of the stretch, when it is found within the bounds.
    bool SearchEdits(const Stretch& s) {
        const std::ptrdiff_t maxEdits = std::min(kMaxEdits, searchBudget_);
        if (maxEdits <= 0) return false;
        const Ids a = a_.subspan(s.A0, s.A1 - s.A0);
        const Ids b = b_.subspan(s.B0, s.B1 - s.B0);
        std::vector<std::pair<std::size_t, std::size_t>> found;
        const std::ptrdiff_t edits = ShortestEdit(a, b, maxEdits, [&](std::ptrdiff_t i, std::ptrdiff_t j) {
            found.emplace_back(s.A0 + static_cast<std::size_t>(i), s.B0 + static_cast<std::size_t>(j));
        });
        searchBudget_ -= edits == kNoMatch ? maxEdits : edits;
        for (const auto& [i, j] : found) keep_(i, j);
        return edits != kNoMatch;
    }

    // The pairs of lines found once in each half, the longest run of them in the same order on
    // both sides, in order.
    std::vector<std::pair<std::size_t, std::size_t>> UniqueAnchors(const Stretch& s) {
        const std::size_t lines = (s.A1 - s.A0) + (s.B1 - s.B0);
        if (lines > anchorBudget_) return {};
        anchorBudget_ -= lines;
        if (countA_.empty()) {  // most matches end in the edit search, which needs none of these
            countA_.assign(idCount_, 0);
            countB_.assign(idCount_, 0);
            lastB_.assign(idCount_, 0);
        }
        for (std::size_t i = s.A0; i < s.A1; ++i) ++countA_[Index(a_[i])];
        for (std::size_t j = s.B0; j < s.B1; ++j) {
            ++countB_[Index(b_[j])];
            lastB_[Index(b_[j])] = j;
        }
        std::vector<std::pair<std::size_t, std::size_t>> pairs;  // in the order of a
        for (std::size_t i = s.A0; i < s.A1; ++i) {
            const std::size_t id = Index(a_[i]);
            if (countA_[id] == 1 && countB_[id] == 1) pairs.emplace_back(i, lastB_[id]);
        }
        for (std::size_t i = s.A0; i < s.A1; ++i) countA_[Index(a_[i])] = 0;
        for (std::size_t j = s.B0; j < s.B1; ++j) countB_[Index(b_[j])] = 0;
        return LongestIncreasingRun(pairs);
    }

    // Of pairs in increasing first, the longest run whose seconds increase too.
    static std::vector<std::pair<std::size_t, std::size_t>> LongestIncreasingRun(
        const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
        std::vector<std::size_t> tops;  // tops[k]: index of the pair ending the best run of length k + 1
        std::vector<std::ptrdiff_t> before(pairs.size(), kNoMatch);
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            const auto place = std::ranges::lower_bound(tops, pairs[p].second, {},
                                                        [&](std::size_t top) { return pairs[top].second; });
            if (place != tops.begin()) before[p] = static_cast<std::ptrdiff_t>(*(place - 1));
            if (place == tops.end()) {
                tops.push_back(p);
            } else {
                *place = p;
            }
        }
        std::vector<std::pair<std::size_t, std::size_t>> run;
        for (std::ptrdiff_t p = tops.empty() ? kNoMatch : static_cast<std::ptrdiff_t>(tops.back()); p != kNoMatch;
             p = before[static_cast<std::size_t>(p)]) {
            run.push_back(pairs[static_cast<std::size_t>(p)]);
        }
        std::ranges::reverse(run);
        return run;
    }

    static std::size_t Index(int id) { return static_cast<std::size_t>(id); }

    Ids a_;
    Ids b_;
    std::function<void(std::size_t, std::size_t)> keep_;
    std::size_t idCount_;
    std::vector<int> countA_;
    std::vector<int> countB_;
    std::vector<std::size_t> lastB_;
    std::ptrdiff_t searchBudget_ = kEditSearchBudget;
    std::size_t anchorBudget_;
};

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
    if (head + tail == base.size() || head + tail == side.size()) return result;
    LineIds ids(base.size() + side.size() - 2 * (head + tail));
    const std::vector<int> a = ids.Of(base, head, base.size() - tail);
    const std::vector<int> b = ids.Of(side, head, side.size() - tail);
    LineMatcher(a, b, ids.Count(), [&](std::size_t i, std::size_t j) { keep(head + i, head + j); }).Run();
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

namespace {

// How often a line the change alters stands in each of the four texts.
struct LineCounts {
    std::ptrdiff_t From = 0, To = 0, Before = 0, After = 0;
};

void CountInto(Lines lines, std::unordered_map<std::string_view, LineCounts>& counts, std::ptrdiff_t LineCounts::*count) {
    for (const std::string_view line : lines) {
        if (const auto found = counts.find(line); found != counts.end()) ++(found->second.*count);
    }
}

}  // namespace

bool HoldsChange(Lines from, Lines to, Lines before, Lines after) {
    // The lines the change alters lie between the common start and end of from and to.
    std::size_t head = 0;
    while (head < from.size() && head < to.size() && from[head] == to[head]) ++head;
    std::size_t tail = 0;
    while (tail < from.size() - head && tail < to.size() - head && from[from.size() - 1 - tail] == to[to.size() - 1 - tail]) {
        ++tail;
    }
    std::unordered_map<std::string_view, LineCounts> counts;
    for (std::size_t i = head; i < from.size() - tail; ++i) ++counts[from[i]].From;
    for (std::size_t i = head; i < to.size() - tail; ++i) ++counts[to[i]].To;
    std::erase_if(counts, [](const auto& entry) { return entry.second.From == entry.second.To; });
    if (counts.empty()) return true;
    // The counts in the common start and end are the same in from and to: count them whole.
    for (auto& [line, count] : counts) count.From = count.To = 0;
    CountInto(from, counts, &LineCounts::From);
    CountInto(to, counts, &LineCounts::To);
    CountInto(before, counts, &LineCounts::Before);
    CountInto(after, counts, &LineCounts::After);
    return std::ranges::all_of(counts, [](const auto& entry) {
        const LineCounts& c = entry.second;
        const std::ptrdiff_t expected = c.Before + c.To - c.From;
        return c.To > c.From ? c.After >= std::min(expected, c.To) : c.After <= std::max(expected, c.To);
    });
}

}  // namespace core
