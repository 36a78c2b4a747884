// Stashes drawn as the grid shows them: ten strings, one character a cell. "." is a free cell;
// each letter is one record, named by the database of the picture with the footprint its letters
// cover (their bounding box, drawn whole), its own cell the top left one. Records are written in
// the order of their letters (A first); extra records, given by footprint code and cell, follow
// in the order given: those go over others or off the grid, which a picture cannot show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid/grid_layout.h"
#include "core/identify/template_index.h"
#include "core/import/import_plan.h"
#include "core/stash/stash_file.h"

namespace testing_support {

using GridPicture = std::array<std::string, 10>;

inline const GridPicture kEmptyGrid = {"..........", "..........", "..........", "..........", "..........",
                                       "..........", "..........", "..........", "..........", ".........."};

// A 2X3, a 1X4, two 1X1 and a 2X2, none over another.
inline const GridPicture kMixed = {"AAB.......",
                                   "AAB.....EE",
                                   "AAB.....EE",
                                   "..B.......",
                                   "..........",
                                   "CD........",
                                   "..........",
                                   "..........",
                                   "..........",
                                   ".........."};

// Every cell but the 2 x 3 at the bottom right taken, by records A to P.
inline const GridPicture kOnlyBottomRight = {"AABBCCDDMM",
                                             "AABBCCDDMM",
                                             "AABBCCDDMM",
                                             "AABBCCDDMM",
                                             "EEFFGGHHNN",
                                             "EEFFGGHHNN",
                                             "EEFFGGHHOP",
                                             "EEFFGGHH..",
                                             "IIJJKKLL..",
                                             "IIJJKKLL.."};

struct ExtraRecord {
    std::string_view Code;  // one of core::kSizeCodes
    int X;
    int Y;
};

// A record template for each footprint code: byte 1 tells them apart.
inline std::vector<std::uint8_t> TemplateOf(std::string_view code) {
    const auto k = static_cast<std::uint8_t>(1 + (std::find(core::kSizeCodes.begin(), core::kSizeCodes.end(), code) -
                                                  core::kSizeCodes.begin()));
    return {0x10, k, 0xA0, 0x00, 0x05, 0x00, 0x08, 0x22};
}

// The database of the pictures: one entry a footprint code, named "物品" and its code.
inline const std::vector<core::DatabaseEntry>& PictureEntries() {
    static const std::vector<core::DatabaseEntry> entries = [] {
        std::vector<core::DatabaseEntry> list;
        for (const std::string_view code : core::kSizeCodes) {
            std::string data;
            core::AppendHex(TemplateOf(code), data);
            list.push_back({"物品" + std::string(code), std::string(code), "", data});
        }
        return list;
    }();
    return entries;
}

struct DrawnStash {
    std::vector<std::uint8_t> Bytes;
    core::ScanResult Scan;
    core::GridLayout Layout;
};

// The layout of a stash's bytes, named through the pictures' database.
inline DrawnStash LayOut(std::vector<std::uint8_t> bytes) {
    DrawnStash stash{std::move(bytes), {}, {}};
    stash.Scan = core::ScanStash(stash.Bytes);
    EXPECT_EQ(stash.Scan.Outcome, core::ScanOutcome::Loaded);
    const std::vector<core::DatabaseEntry>& entries = PictureEntries();
    stash.Layout = core::GridLayout::Build(stash.Bytes, stash.Scan.Items, core::TemplateIndex::Build(entries), entries);
    return stash;
}

inline DrawnStash StashOf(const GridPicture& picture, const std::vector<ExtraRecord>& extras = {}) {
    struct Box {
        int X0 = 10, Y0 = 10, X1 = -1, Y1 = -1;
    };
    std::map<char, Box> boxes;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const char c = picture[static_cast<std::size_t>(y)].at(static_cast<std::size_t>(x));
            if (c == '.') continue;
            Box& box = boxes[c];
            box = {std::min(box.X0, x), std::min(box.Y0, y), std::max(box.X1, x), std::max(box.Y1, y)};
        }
    }
    std::vector<ExtraRecord> records;
    for (const auto& [letter, box] : boxes) {
        const std::string code = std::to_string(box.X1 - box.X0 + 1) + "X" + std::to_string(box.Y1 - box.Y0 + 1);
        EXPECT_TRUE(core::ParseSizeCode(code)) << letter << " covers " << code;
        for (int y = box.Y0; y <= box.Y1; ++y) {
            for (int x = box.X0; x <= box.X1; ++x) EXPECT_EQ(picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], letter);
        }
        records.push_back({*std::find(core::kSizeCodes.begin(), core::kSizeCodes.end(), code), box.X0, box.Y0});
    }
    records.insert(records.end(), extras.begin(), extras.end());

    std::vector<std::uint8_t> bytes = {core::kMarkFirst, core::kMarkSecond, static_cast<std::uint8_t>(records.size()), 0};
    for (const ExtraRecord& record : records) {
        std::vector<std::uint8_t> item = TemplateOf(record.Code);
        core::EncodePosition(item, record.X, record.Y);
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    return LayOut(std::move(bytes));
}

// The grid as a picture: "." free, the letter of the one record covering a cell (record 0 is A),
// "*" where two or more do.
inline GridPicture PictureOf(const core::GridLayout& layout) {
    GridPicture picture = kEmptyGrid;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const std::vector<std::uint32_t> covering = layout.CoveringAt(x, y);
            char& cell = picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (covering.size() == 1) cell = static_cast<char>('A' + covering[0]);
            if (covering.size() > 1) cell = '*';
        }
    }
    return picture;
}

}  // namespace testing_support
