// MoveRecords and RemoveRecords on stashes built from the input, mostly of valid records:
// never crash, a refusal carries no bytes, and the verdict agrees with a plain reference that
// writes the edit blindly and asks ScanStash whether the result reads back as the records
// expected. An accepted move changes nothing but bytes 5 and 6 of the moved records and leaves
// every record where it was; an accepted removal is the kept records' bytes in order under a
// header lowered by the number of records removed. Whenever an edit of a loaded stash is
// refused as WouldBreakStash, the blind result indeed does not read back so. The tidy plan of a
// loaded stash, its records named with the footprints in turn, moves no footprint over another
// or past the grid's edge, and MoveRecords of its moves is refused or reads back as planned.
//
// Input, read front to back (zeros past its end):
//   kind: bit 0 removal (else move); bits 1-2 equal to 3: the header count from the next two
//         bytes instead of the number of records
//   the number of records (mod 16), then each record: a shape byte and the shape's bytes
//   the number of edits (mod 9), then each edit: a record index byte and, for a move, two
//         cell bytes
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "core/arrange/tidy_plan.h"
#include "core/edit/record_edit.h"
#include "core/identify/template_index.h"
#include "core/import/import_plan.h"
#include "core/stash/stash_file.h"

namespace {

using core::EditRefusal;

void Check(bool condition) {
    if (!condition) std::abort();
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A byte that is often one of those that make or break record starts.
    std::uint8_t Telling() {
        static constexpr std::uint8_t kTelling[] = {0x00, 0x03, 0x04, 0x08, 0x10, 0x0C, 0xF8, 0xFA};
        const std::uint8_t b = Byte();
        return (b & 0x80) ? kTelling[b & 7] : b;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A record start with any cell the scan can decode (X 0-15, Y 0-11), free bytes and a tail.
void AppendValidRecord(Input& in, std::vector<std::uint8_t>& stash) {
    const int x = in.Byte() % core::kGridColumns;
    const int y = in.Byte() % core::kGridRows;
    stash.push_back(0x10);
    stash.push_back(in.Byte() % 0x40);
    stash.push_back(in.Telling());
    stash.push_back(in.Telling());
    stash.push_back(in.Telling());
    stash.push_back(static_cast<std::uint8_t>(x * 4 + (y % 4) * 64));
    stash.push_back(static_cast<std::uint8_t>((in.Byte() & 0xF0) | (8 + y / 4)));
    const int tail = in.Byte() % 16;
    for (int i = 0; i < tail; ++i) stash.push_back(in.Telling());
}

std::vector<std::uint8_t> BuildStash(Input& in, bool countFromInput) {
    std::vector<std::uint8_t> stash = {core::kMarkFirst, core::kMarkSecond, 0, 0};
    const int records = in.Byte() % 16;
    for (int r = 0; r < records; ++r) {
        const std::uint8_t shape = in.Byte() % 8;
        if (shape <= 4) {
            AppendValidRecord(in, stash);
        } else if (shape == 5) {  // shorter than a record start's seven bytes
            stash.push_back(0x10);
            const int more = in.Byte() % 6;
            for (int i = 0; i < more; ++i) stash.push_back(in.Telling());
        } else if (shape == 6) {  // anything
            const int length = 1 + in.Byte() % 20;
            for (int i = 0; i < length; ++i) stash.push_back(in.Telling());
        } else {  // ending in 0x10, which the next record's bytes 4 to 6 may make a record start
            AppendValidRecord(in, stash);
            stash.push_back(0x10);
        }
    }
    int count = records;
    if (countFromInput) {
        const int low = in.Byte();
        count = low | (in.Byte() << 8);
    }
    stash[2] = static_cast<std::uint8_t>(count & 0xFF);
    stash[3] = static_cast<std::uint8_t>((count >> 8) & 0xFF);
    return stash;
}

// An index, often one past the records, often the one before again.
std::size_t RecordIndex(Input& in, std::size_t records, const std::optional<std::size_t>& previous) {
    const std::uint8_t b = in.Byte();
    if (previous && (b & 0xE0) == 0xE0) return *previous;
    return b % (records + 2);
}

// A cell coordinate, mostly on the grid.
int Coordinate(Input& in) {
    static constexpr int kOff[] = {-1, 10, 11, 15, 63, -64, INT_MIN, INT_MAX};
    const std::uint8_t b = in.Byte();
    return b >= 0xF0 ? kOff[b & 7] : b % core::kEditGridSize;
}

bool Loaded(const core::ScanResult& scan) { return scan.Outcome == core::ScanOutcome::Loaded; }

// The scan an accepted edit gives without a walk is exactly ScanStash of its bytes.
void CheckScanAfterEdit(const std::vector<std::uint8_t>& result, const core::ScanResult& before,
                        const std::vector<std::size_t>& removed) {
    const core::ScanResult known = core::ScanAfterEdit(result, before, removed);
    const core::ScanResult scan = core::ScanStash(result);
    Check(known.Outcome == scan.Outcome && known.HeaderCount == scan.HeaderCount && known.FoundCount == scan.FoundCount &&
          known.Cells == scan.Cells && known.Items.size() == scan.Items.size());
    for (std::size_t i = 0; i < scan.Items.size(); ++i) {
        const core::StashItem& a = known.Items[i];
        const core::StashItem& b = scan.Items[i];
        Check(a.Offset == b.Offset && a.Size == b.Size && a.X == b.X && a.Y == b.Y);
    }
}

// ---- moves ----

// result reads back as stash with each target record at its cell: the same record starts and
// sizes, the others' cells unchanged, and no byte changed but bytes 5 and 6 of the moved
// records, which must be their own, byte 6 keeping its high digit.
bool MoveAsExpected(const std::vector<std::uint8_t>& stash, const core::ScanResult& scan,
                    const std::vector<std::optional<core::Position>>& target, const std::vector<std::uint8_t>& result) {
    if (result.size() != stash.size()) return false;
    const core::ScanResult after = core::ScanStash(result);
    if (!Loaded(after) || after.HeaderCount != scan.HeaderCount || after.Items.size() != scan.Items.size()) return false;
    std::vector<bool> mayChange(stash.size(), false);
    for (std::size_t i = 0; i < scan.Items.size(); ++i) {
        const core::StashItem& was = scan.Items[i];
        const core::StashItem& is = after.Items[i];
        if (is.Offset != was.Offset || is.Size != was.Size) return false;
        const core::Position cell = target[i] ? *target[i] : core::Position{was.X, was.Y};
        if (is.X != cell.X || is.Y != cell.Y) return false;
        if (!target[i]) continue;
        if (was.Size < core::kSignatureSize) return false;  // bytes 5 and 6 are the next record's
        mayChange[was.Offset + 5] = true;
        mayChange[was.Offset + 6] = true;
        if ((result[was.Offset + 6] >> 4) != (stash[was.Offset + 6] >> 4)) return false;
    }
    for (std::size_t p = 0; p < stash.size(); ++p) {
        if (!mayChange[p] && result[p] != stash[p]) return false;
    }
    return true;
}

void CheckMoves(const std::vector<std::uint8_t>& stash, const core::ScanResult& scan,
                const std::vector<core::RecordMove>& moves) {
    const core::EditResult result = core::MoveRecords(stash, scan, moves);
    Check(result.Refusal == EditRefusal::None || result.Bytes.empty());
    if (!Loaded(scan)) return Check(result.Refusal == EditRefusal::NotLoaded);
    const bool noSuchRecord = std::ranges::any_of(moves, [&](const auto& m) { return m.Record >= scan.Items.size(); });
    if (noSuchRecord) return Check(result.Refusal == EditRefusal::NoSuchRecord);
    const auto onGrid = [](int v) { return v >= 0 && v < core::kEditGridSize; };
    const bool offGrid = std::ranges::any_of(moves, [&](const auto& m) { return !onGrid(m.X) || !onGrid(m.Y); });
    if (offGrid) return Check(result.Refusal == EditRefusal::OffGrid);

    // The blind write: each record's first-given cell into the two bytes after its byte 4.
    std::vector<std::optional<core::Position>> target(scan.Items.size());
    for (const core::RecordMove& move : moves) {
        if (!target[move.Record]) target[move.Record] = core::Position{move.X, move.Y};
    }
    std::vector<std::uint8_t> blind = stash;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (!target[i]) continue;
        const std::size_t at = scan.Items[i].Offset;
        if (at + 6 >= blind.size()) continue;  // nothing to write into: never as expected
        blind[at + 5] = static_cast<std::uint8_t>(target[i]->X * 4 + (target[i]->Y % 4) * 64);
        blind[at + 6] = static_cast<std::uint8_t>((blind[at + 6] & 0xF0) | (8 + target[i]->Y / 4));
    }
    if (MoveAsExpected(stash, scan, target, blind)) {
        Check(result.Refusal == EditRefusal::None);
        Check(result.Bytes == blind);
    } else {
        Check(result.Refusal == EditRefusal::WouldBreakStash);
    }
    if (result.Refusal == EditRefusal::None) {
        Check(MoveAsExpected(stash, scan, target, result.Bytes));
        CheckScanAfterEdit(result.Bytes, scan, {});
    }
}

// ---- removals ----

// The kept records' bytes in order under a header lowered by the distinct records removed.
std::vector<std::uint8_t> CutBlindly(const std::vector<std::uint8_t>& stash, const core::ScanResult& scan,
                                     const std::set<std::size_t>& removed) {
    std::vector<std::uint8_t> cut(stash.begin(), stash.begin() + core::kHeaderSize);
    const int count = scan.HeaderCount - static_cast<int>(removed.size());
    cut[2] = static_cast<std::uint8_t>(count & 0xFF);
    cut[3] = static_cast<std::uint8_t>((count >> 8) & 0xFF);
    for (std::size_t i = 0; i < scan.Items.size(); ++i) {
        if (removed.contains(i)) continue;
        const auto record = core::ItemBytes(stash, scan.Items[i]);
        cut.insert(cut.end(), record.begin(), record.end());
    }
    return cut;
}

// cut reads back as the kept records: their sizes back to back, as many as its header says,
// and those of seven bytes or more at their cells. A shorter one reads its cell from the record
// after it, which a cut may change.
bool CutAsExpected(const core::ScanResult& scan, const std::set<std::size_t>& removed,
                   const std::vector<std::uint8_t>& cut) {
    const core::ScanResult after = core::ScanStash(cut);
    if (!Loaded(after) || after.HeaderCount != scan.HeaderCount - static_cast<int>(removed.size())) return false;
    std::size_t next = core::kHeaderSize;
    std::size_t k = 0;
    for (std::size_t i = 0; i < scan.Items.size(); ++i) {
        if (removed.contains(i)) continue;
        if (k >= after.Items.size()) return false;
        const core::StashItem& was = scan.Items[i];
        const core::StashItem& is = after.Items[k++];
        if (is.Offset != next || is.Size != was.Size) return false;
        if (was.Size >= core::kSignatureSize && (is.X != was.X || is.Y != was.Y)) return false;
        next += is.Size;
    }
    return k == after.Items.size();
}

void CheckRemovals(const std::vector<std::uint8_t>& stash, const core::ScanResult& scan,
                   const std::vector<std::size_t>& records) {
    const core::EditResult result = core::RemoveRecords(stash, scan, records);
    Check(result.Refusal == EditRefusal::None || result.Bytes.empty());
    if (!Loaded(scan)) return Check(result.Refusal == EditRefusal::NotLoaded);
    if (std::ranges::any_of(records, [&](std::size_t r) { return r >= scan.Items.size(); })) {
        return Check(result.Refusal == EditRefusal::NoSuchRecord);
    }

    const std::set<std::size_t> removed(records.begin(), records.end());
    const std::vector<std::uint8_t> cut = CutBlindly(stash, scan, removed);
    if (CutAsExpected(scan, removed, cut)) {
        Check(result.Refusal == EditRefusal::None);
    } else {
        Check(result.Refusal == EditRefusal::WouldBreakStash);
    }
    if (result.Refusal == EditRefusal::None) {
        Check(result.Bytes == cut);
        Check(CutAsExpected(scan, removed, result.Bytes));
        CheckScanAfterEdit(result.Bytes, scan, {removed.begin(), removed.end()});
    }
}

bool Meet(const core::GridRect& a, const core::GridRect& b) {
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

void CheckTidy(const std::vector<std::uint8_t>& stash, const core::ScanResult& scan) {
    if (scan.Outcome != core::ScanOutcome::Loaded) return;
    std::vector<core::DatabaseEntry> entries;
    for (std::size_t r = 0; r < scan.Items.size(); ++r) {
        entries.push_back({"", std::string(core::kSizeCodes[r % core::kSizeCodes.size()]), "",
                           core::MakeItemTemplate(core::ItemHex(stash, scan.Items[r]))});
    }
    const core::GridLayout layout = core::GridLayout::Build(stash, scan.Items, core::TemplateIndex::Build(entries), entries);
    const core::TidyPlan plan = core::PlanTidy(layout);
    // Each record's footprint where the plan leaves it; records off the grid take no part.
    std::vector<core::GridRect> at(layout.RecordCount());
    for (std::size_t r = 0; r < at.size(); ++r) at[r] = layout.CoveredBy(r).Empty() ? core::GridRect{} : layout.FootprintOf(r);
    for (const core::RecordMove& move : plan.Moves) {
        Check(!layout.CoveredBy(move.Record).Empty());
        at[move.Record].X = move.X;
        at[move.Record].Y = move.Y;
    }
    for (const core::RecordMove& move : plan.Moves) {
        const core::GridRect& moved = at[move.Record];
        Check(moved.X >= 0 && moved.Y >= 0 && moved.X + moved.W <= core::kGridSize && moved.Y + moved.H <= core::kGridSize);
        for (std::size_t r = 0; r < at.size(); ++r) Check(r == move.Record || at[r].Empty() || !Meet(moved, at[r]));
    }
    const core::EditResult edited = core::MoveRecords(stash, scan, plan.Moves);
    if (edited.Refusal != EditRefusal::None) return;
    const core::ScanResult after = core::ScanStash(edited.Bytes);
    Check(after.Outcome == core::ScanOutcome::Loaded && after.Items.size() == scan.Items.size());
    for (std::size_t r = 0; r < at.size(); ++r) {
        if (at[r].Empty()) continue;
        Check(after.Items[r].X == at[r].X && after.Items[r].Y == at[r].Y);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t kind = in.Byte();
    const bool removal = (kind & 1) != 0;
    const std::vector<std::uint8_t> stash = BuildStash(in, ((kind >> 1) & 3) == 3);
    const core::ScanResult scan = core::ScanStash(stash);

    const int edits = in.Byte() % 9;
    std::optional<std::size_t> previous;
    std::vector<core::RecordMove> moves;
    std::vector<std::size_t> records;
    for (int e = 0; e < edits; ++e) {
        const std::size_t record = RecordIndex(in, scan.Items.size(), previous);
        previous = record;
        if (removal) {
            records.push_back(record);
        } else {
            const int x = Coordinate(in);
            moves.push_back({record, x, Coordinate(in)});
        }
    }
    CheckTidy(stash, scan);
    if (removal) {
        CheckRemovals(stash, scan, records);
    } else {
        CheckMoves(stash, scan, moves);
    }
    return 0;
}
