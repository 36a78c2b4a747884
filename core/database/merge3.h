// Three-way merge of line lists: the text both sides started from (base), the tool's own
// version (ours) and the file as another program left it (theirs).
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace core {

// Where a line of the merge comes from: ours[Index] or theirs[Index].
struct MergedLine {
    enum class Side { Ours, Theirs };
    Side From;
    std::size_t Index;

    friend bool operator==(const MergedLine&, const MergedLine&) = default;
};

// Lines taken over from ours and theirs, in order; the views point into ours and theirs.
// Each side's changes against base are applied: lines it added are kept, lines it removed
// stay removed. Where both sides changed the same place differently, the lines each of them
// added are all kept, theirs first: what is already in the file keeps its place. No line of either side is lost unless the other side
// removed it from base.
std::vector<std::string_view> Merge3(std::span<const std::string_view> base, std::span<const std::string_view> ours,
                                     std::span<const std::string_view> theirs);

// The same merge, each line told by its origin, so that a caller can reuse what it built for
// its own lines.
std::vector<MergedLine> Merge3Lines(std::span<const std::string_view> base, std::span<const std::string_view> ours,
                                    std::span<const std::string_view> theirs);

// Whether after, a merge of the change from → to into before, holds that change. Only the lines
// whose count the change alters are looked at, each by its count: after must hold at least
// min(count in before + copies the change adds, count in to) of a line the change adds, and
// at most max(count in before - copies the change takes out, count in to) of a line it takes
// out. So a change that before already holds (or had already taken out) still counts as held,
// but a line the merge could not find to take out, or left out where it should come back, does not.
bool HoldsChange(std::span<const std::string_view> from, std::span<const std::string_view> to,
                 std::span<const std::string_view> before, std::span<const std::string_view> after);

}  // namespace core
