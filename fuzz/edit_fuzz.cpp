// MoveRecords and RemoveRecords on stashes built from the input, mostly of valid records:
// never crash, a refusal carries no bytes, and the verdict agrees with a plain reference that
// writes the edit blindly and asks ScanStash whether the result reads back as the records
// expected. An accepted move changes nothing but bytes 5 and 6 of the moved records and leaves
// every record where it was; an accepted removal is the kept records' bytes in order under a
// header lowered by the number of records removed. Whenever an edit of a loaded stash is
// refused as WouldBreakStash, the blind result indeed does not read back so. The tidy plan of a
// loaded stash, its records named with the footprints in turn, moves no footprint over another
// or past the grid's edge, and MoveRecords of its moves is refused or reads back as planned.
// CompareStashes finds a stash the same as itself; against the result of an accepted edit it
// finds only moves, or only the removals; against a second stash from the input, and in every
// comparison, each record is told once at most, every pair is of the kind told, and no two
// records left over would pair.
//
// Input, read front to back (zeros past its end):
//   kind: bit 0 removal (else move); bits 1-2 equal to 3: the header count from the next two
//         bytes instead of the number of records
//   the number of records (mod 16), then each record: a shape byte and the shape's bytes
//   the number of edits (mod 9), then each edit: a record index byte and, for a move, two
//         cell bytes
//   a second stash, built as the first with the count of its records
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/arrange/tidy_plan.h"
#include "core/compare/stash_compare.h"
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

// ---- comparisons ----

struct Scanned {
    const std::vector<std::uint8_t>& Bytes;
    const core::ScanResult& Scan;

    std::span<const std::uint8_t> Record(std::size_t r) const { return core::ItemBytes(Bytes, Scan.Items[r]); }
};

// Equal but for the bits of bytes 5 and 6 that hold the cell.
bool EqualButForTheCell(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size() || a.size() < core::kSignatureSize) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint8_t kept = i == 5 ? 0x03 : i == 6 ? 0xF8 : 0xFF;
        if ((a[i] & kept) != (b[i] & kept)) return false;
    }
    return true;
}

class Comparison {
public:
    // Entries naming every other record of named by its template: the comparisons meet records
    // the index knows and records it does not.
    explicit Comparison(const Scanned& named) {
        std::vector<core::DatabaseEntry> list;
        for (std::size_t r = 0; r < named.Scan.Items.size(); r += 2) {
            const std::string data = core::MakeItemTemplate(core::ItemHex(named.Bytes, named.Scan.Items[r]));
            list.push_back({"n" + std::to_string(r), "1X1", "", data});
        }
        entries_ = core::EntryTable(list);
        index_ = core::TemplateIndex::Build(entries_);
    }

    // CompareStashes of a and b, checked against their records.
    core::StashDifference Of(const Scanned& a, const Scanned& b) const {
        const core::StashDifference d =
            core::CompareStashes({a.Bytes, a.Scan.Items}, {b.Bytes, b.Scan.Items}, index_, entries_);
        std::vector<int> toldA(a.Scan.Items.size()), toldB(b.Scan.Items.size());
        for (const core::ComparedRecord& r : d.Removed) Told(a, r, toldA);
        for (const core::ComparedRecord& r : d.Added) Told(b, r, toldB);
        for (const core::MovedRecord& m : d.Moved) {
            Told(a, m.From, toldA);
            Told(b, m.To, toldB);
            Check(EqualButForTheCell(a.Record(m.From.Record), b.Record(m.To.Record)));
            Check(m.From.X != m.To.X || m.From.Y != m.To.Y);
        }
        for (const core::ChangedRecord& c : d.Changed) {
            Told(a, c.Before, toldA);
            Told(b, c.After, toldB);
            const std::optional<std::size_t> entry = EntryOf(a.Record(c.Before.Record));
            Check(entry && entry == EntryOf(b.Record(c.After.Record)));
            Check(!std::ranges::equal(a.Record(c.Before.Record), b.Record(c.After.Record)));
        }
        // The record start fixes the bits of bytes 5 and 6 beside the cell: records of one
        // template in scanned stashes differ in their cells alone, a move.
        Check(d.Changed.empty());
        CheckOrder(d);

        // Told once at most; those not told are the same records on both sides.
        std::multiset<std::vector<std::uint8_t>> unchanged;
        for (std::size_t r = 0; r < toldA.size(); ++r) {
            Check(toldA[r] <= 1);
            if (toldA[r] == 0) unchanged.insert(std::vector<std::uint8_t>(a.Record(r).begin(), a.Record(r).end()));
        }
        for (std::size_t r = 0; r < toldB.size(); ++r) {
            Check(toldB[r] <= 1);
            if (toldB[r] != 0) continue;
            const auto same = unchanged.find(std::vector<std::uint8_t>(b.Record(r).begin(), b.Record(r).end()));
            Check(same != unchanged.end());
            unchanged.erase(same);
        }
        Check(unchanged.empty());

        // What is left over pairs in no round.
        for (const core::ComparedRecord& removed : d.Removed) {
            for (const core::ComparedRecord& added : d.Added) {
                const auto x = a.Record(removed.Record), y = b.Record(added.Record);
                const std::optional<std::size_t> entry = EntryOf(x);
                Check(!std::ranges::equal(x, y) && !EqualButForTheCell(x, y) && (!entry || entry != EntryOf(y)));
            }
        }
        return d;
    }

private:
    std::optional<std::size_t> EntryOf(std::span<const std::uint8_t> record) const { return index_.Find(record); }

    // A record told: its index, cell and name as the stash and the entries have them, counted.
    void Told(const Scanned& stash, const core::ComparedRecord& r, std::vector<int>& told) const {
        Check(r.Record < told.size());
        ++told[r.Record];
        const core::StashItem& item = stash.Scan.Items[r.Record];
        Check(r.X == item.X && r.Y == item.Y);
        const std::optional<std::size_t> entry = EntryOf(stash.Record(r.Record));
        Check(r.Name == (entry ? std::string(entries_[*entry].Name) : std::string()));
    }

    static void CheckOrder(const core::StashDifference& d) {
        const auto ascending = [](const auto& list, auto record) {
            return std::ranges::is_sorted(list, std::ranges::less_equal{}, record) &&
                   std::ranges::adjacent_find(list, {}, record) == list.end();
        };
        Check(ascending(d.Added, &core::ComparedRecord::Record) && ascending(d.Removed, &core::ComparedRecord::Record));
        Check(ascending(d.Moved, [](const core::MovedRecord& m) { return m.From.Record; }));
        Check(ascending(d.Changed, [](const core::ChangedRecord& c) { return c.Before.Record; }));
    }

    core::EntryTable entries_;
    core::TemplateIndex index_;
};

// The stash against itself, against other and against the edit's result when it was accepted,
// each both ways round. removed: how many records a removal took out.
void CheckComparisons(const Scanned& stash, const core::EditResult& edited, bool removal, std::size_t removed,
                      const Scanned& other) {
    const Comparison compare(stash);
    Check(compare.Of(stash, stash).Same());
    compare.Of(stash, other);
    compare.Of(other, stash);
    if (edited.Refusal != EditRefusal::None) return;
    const core::ScanResult scan = core::ScanStash(edited.Bytes);
    const Scanned after{edited.Bytes, scan};
    // An accepted edit keeps every other byte: a move changes cells only, a removal takes
    // records out whole.
    const core::StashDifference forth = compare.Of(stash, after);
    const core::StashDifference back = compare.Of(after, stash);
    Check(forth.Added.empty() && back.Removed.empty() && forth.Moved.size() == back.Moved.size());
    Check(removal ? forth.Moved.empty() && forth.Removed.size() == removed && back.Added.size() == removed
                  : forth.Removed.empty() && back.Added.empty());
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

    const std::vector<std::uint8_t> second = BuildStash(in, false);
    const core::ScanResult secondScan = core::ScanStash(second);
    const core::EditResult edited =
        removal ? core::RemoveRecords(stash, scan, records) : core::MoveRecords(stash, scan, moves);
    const std::set<std::size_t> removed(records.begin(), records.end());
    CheckComparisons({stash, scan}, edited, removal, removed.size(), {second, secondScan});
    return 0;
}
