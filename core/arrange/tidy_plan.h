// Tidying a crowded stash, as a value: new cells for records so that no two footprints overlap
// and every footprint lies on the grid. Nothing is written here; the plan is carried out as
// one move of all its records.
#pragma once

#include <cstddef>
#include <vector>

#include "core/edit/record_edit.h"
#include "core/grid/grid_layout.h"

namespace core {

struct TidyPlan {
    std::vector<RecordMove> Moves;       // records that get a new cell, in file order
    std::vector<std::size_t> NoRoom;     // records that must move but fit nowhere: they stay
    std::vector<std::size_t> OffGrid;    // records whose own cell lies off the grid: left alone

    bool Empty() const { return Moves.empty(); }
};

// Records lying free (footprint on the grid, covering no cell another record covers) stay.
// The others are placed one by one, overlapping ones first, then larger footprints first, then
// in file order: each keeps its cell when its footprint there lies on the grid and free of
// every record placed so far, otherwise takes the first cell in reading order where its footprint
// lies on the grid free of every record placed so far and of every record still to be placed
// (one of those may stay), otherwise goes into NoRoom (and stays, its cells counted as taken).
// So no record is moved onto another, and a moved record's footprint lies free.
TidyPlan PlanTidy(const GridLayout& layout);

}  // namespace core
