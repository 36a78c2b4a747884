// Another state of the open stash (a backup, or another file) as the grid previews it: that
// state's footprints, names and marks, with the records it has and the open stash lacks
// outlined green and those the open stash has and it lacks outlined red (a moved record is
// both: red where it stands now, green where it would go); and the same difference by name.
#pragma once

#include <optional>

#include "core/compare/stash_compare.h"
#include "core/grid/grid_layout.h"
#include "core/stash/stash_snapshot.h"
#include "ui/common/dialog_requests.h"
#include "ui/main_window/grid_picture.h"

namespace ui {

struct StatePreview {
    GridPicture Picture;
    core::CellSet Marks;  // the cells of the state's records
    StateDifference Difference;
};

// now: the stash open (nowLayout its layout); state: the one previewed.
StatePreview PreviewOfState(const core::StashSnapshot& now, const core::GridLayout& nowLayout,
                            const core::StashSnapshot& state, const core::TemplateIndex& index,
                            const core::EntryTable& entries);

}  // namespace ui
