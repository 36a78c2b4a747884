// Planning an import: the footprint of the item, how many copies fit into the 10 x 10 import
// area from a start cell, what the count box may hold, and the cells the copies take.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr int kImportAreaSize = 10;  // columns and rows 0 to 9

// The footprint codes the import window offers, in the order it lists them.
inline constexpr std::array<std::string_view, 7> kSizeCodes = {"1X1", "1X2", "1X3", "1X4", "2X2", "2X3", "2X4"};

struct Footprint {
    int ItemW;
    int ItemH;
};

// The footprint of one of kSizeCodes ("2X3" is 2 wide, 3 high); nothing for any other text.
std::optional<Footprint> ParseSizeCode(std::string_view code);

struct Capacity {
    int PerRow;    // copies side by side in one band
    int RowCount;  // bands one below the other
    int MaxCount;  // PerRow * RowCount
};

// How many copies fit from (StartX, StartY) without crossing the right or bottom edge. A start
// outside the area, or a footprint less than one cell wide or high, fits nothing.
Capacity ComputeCapacity(Footprint size, int StartX, int StartY);

// The count box's text after a change: a text that is not one or more ASCII digits, or a
// number above MaxCount, becomes MaxCount in decimal digits; anything else stays as it is.
std::string LimitCount(std::string_view text, int MaxCount);

// The number a text of one or more ASCII digits stands for, up to 32767; nothing otherwise.
std::optional<int> ParseCount(std::string_view text);

struct Cell {
    int X;
    int Y;
};

// Characters of UTF-8 text, as the user sees them in a text box: continuation bytes are not
// counted, so a typed "é" is one character, not two.
std::size_t CharacterCount(std::string_view text);

// The cells of copies 1 to count: bands ItemH rows high, each filled from StartX rightwards,
// bands from top to bottom. Only counts up to ComputeCapacity(...).MaxCount stay inside the
// area; placement itself never looks at the bottom edge. A count below 1 places nothing.
std::vector<Cell> PlaceCopies(Footprint size, int StartX, int StartY, int count);

// One import as the import window would carry it out: the record text, the footprint, the start
// cell, the number of copies and the cells they take.
struct ImportPlan {
    std::string RecordText;
    Footprint Size;
    int StartX;
    int StartY;
    int Count;
    std::vector<Cell> Cells;  // PlaceCopies(Size, StartX, StartY, Count)
};

// The plan for the window's values; nothing when the count text is not a whole number from 0 to
// the capacity of footprint and start cell, or the record text has an odd number of characters.
std::optional<ImportPlan> MakeImportPlan(std::string recordText, Footprint size, int StartX, int StartY,
                                         std::string_view countText);

}  // namespace core
