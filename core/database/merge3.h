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

}  // namespace core
