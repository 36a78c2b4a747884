// The listing's piece-by-piece walk against ScanStash of the whole file: the same outcome,
// counts and records for any bytes and any piece size, and a second walk that tells when the
// file changed under it.
#include "cli/stash_pieces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "hex_bytes.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::Concat;

// One whole record of ten bytes: it opens with 0x10 and its byte 6, 0xF8, has the low digit 8.
// Cases below repeat it, so k whole records after the four-byte header end at byte 4 + 10k.
const auto kSeed = Bytes("10 00 A0 00 05 00 F8 7C EF 03");

// What one walk handed to its callback; Items[i] and Records[i] belong to the same record because
// both are appended together.
struct Listed {
    std::vector<core::StashItem> Items;
    std::vector<std::vector<std::uint8_t>> Records;
};

// A source over bytes that hands out at most step bytes a call, whatever room it is given.
cli::PieceSource SourceOver(const std::vector<std::uint8_t>& bytes, std::size_t step) {
    // The lambda holds the vector by reference, so the bytes must outlive the source, while the
    // read position lives in the lambda itself. At the end the smallest of the three limits is 0,
    // and returning 0 rather than nullopt is how the end differs from a failed read.
    return [&bytes, step, at = std::size_t{0}](std::span<std::uint8_t> into) mutable -> std::optional<std::size_t> {
        const std::size_t n = std::min({into.size(), step, bytes.size() - at});
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin());
        at += n;
        return n;
    };
}

// Appends to listed without clearing it, so each walk needs a fresh one.
cli::StashWalk Walk(const std::vector<std::uint8_t>& bytes, std::size_t pieceSize, std::size_t step, Listed& listed) {
    return cli::WalkStash(
        SourceOver(bytes, step),
        [&](const core::StashItem& item, std::span<const std::uint8_t> record) {
            listed.Items.push_back(item);
            // The record is copied out of its span so that it can still be compared once the walk
            // has ended.
            listed.Records.emplace_back(record.begin(), record.end());
        },
        pieceSize);
}

// Every piece size and read length agrees with the scan of the whole file, records included.
void ExpectSameAsScan(const std::vector<std::uint8_t>& bytes) {
    const core::ScanResult scan = core::ScanStash(bytes);
    // For other outcomes the walk has to list nothing, whatever the scan left in Items.
    const bool listsItems = scan.Outcome == core::ScanOutcome::Loaded || scan.Outcome == core::ScanOutcome::CountMismatch;
    // The smallest pieces are shorter than the four-byte header and than the seven bytes from a
    // record's 0x10 to its byte 6, so both must be put together across pieces.
    for (const std::size_t pieceSize : {1, 2, 7, 8, 13, 64, 65, 4096, 65536}) {
        // The last step is larger than any input here, so only the room offered limits those
        // reads.
        for (const std::size_t step : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 30}) {
            SCOPED_TRACE("piece " + std::to_string(pieceSize) + ", reads of " + std::to_string(step));
            Listed listed;
            const cli::StashWalk walk = Walk(bytes, pieceSize, step, listed);
            EXPECT_FALSE(walk.ReadFailed);
            EXPECT_EQ(walk.Outcome, scan.Outcome);
            EXPECT_EQ(walk.HeaderCount, scan.HeaderCount);
            EXPECT_EQ(walk.FoundCount, scan.FoundCount);
            // Size is the full length even for bytes refused as a stash, so the walk has to read
            // on to the end whatever it finds.
            EXPECT_EQ(walk.Size, bytes.size());
            const std::size_t expected = listsItems ? scan.Items.size() : 0;
            // An assertion rather than an expectation, since the loop below indexes both lists.
            // When it fails it leaves this helper only, and the remaining piece sizes are skipped.
            ASSERT_EQ(listed.Items.size(), expected);
            for (std::size_t i = 0; i < expected; ++i) {
                const core::StashItem& want = scan.Items[i];
                const core::StashItem& got = listed.Items[i];
                // Offsets count from the start of the file, not of the piece, so a walk that
                // forgot the earlier pieces would differ here.
                ASSERT_TRUE(got.X == want.X && got.Y == want.Y && got.Offset == want.Offset && got.Size == want.Size)
                    << "record " << i << ": (" << got.X << ", " << got.Y << ") at " << got.Offset << " size " << got.Size;
                const std::span<const std::uint8_t> record = core::ItemBytes(bytes, want);
                ASSERT_TRUE(std::ranges::equal(listed.Records[i], record)) << "record " << i;
            }
        }
    }
}

// The two mark bytes, then the count's low byte before its high one: 3000 is 0x0BB8 and gives B8
// 0B. Bits above the sixteenth are dropped.
std::vector<std::uint8_t> Header(int count) {
    return {core::kMarkFirst, core::kMarkSecond, static_cast<std::uint8_t>(count & 0xFF),
            static_cast<std::uint8_t>((count >> 8) & 0xFF)};
}

struct StashCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};
// GoogleTest finds this by the argument's type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const StashCase& c, std::ostream* out) { *out << c.name; }

class WalkAsScan : public testing::TestWithParam<StashCase> {};

TEST_P(WalkAsScan, FindsWhatTheScanOfTheWholeFileFinds) { ExpectSameAsScan(GetParam().bytes); }

// Leaves the header in head as it is, so a caller can pair any count with any number of records:
// Header(7) with two records makes a mismatch.
std::vector<std::uint8_t> Repeated(std::vector<std::uint8_t> head, const std::vector<std::uint8_t>& record, int n) {
    for (int i = 0; i < n; ++i) head = Concat(std::move(head), record);
    return head;
}

// Lengths are chosen against the largest piece, 65536: 70000 filler bytes leave a whole piece
// without a record start, and the long record takes 100010 bytes. The 3000 seed records make 30004
// bytes, so pieces of 4096 end inside records. Names become part of the test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkAsScan,
    testing::Values(
        StashCase{"nothing", {}},
        StashCase{"three_bytes", Bytes("4A 4D 01")},
        StashCase{"swapped_mark", Concat(Bytes("4D 4A 01 00"), kSeed)},
        StashCase{"empty_stash", Header(0)},
        StashCase{"header_only_with_count", Header(3)},
        StashCase{"bytes_but_no_record", Bytes("4A 4D 00 00 11 22 33 44 55 66 77 88 99")},
        StashCase{"one_record", Concat(Header(1), kSeed)},
        StashCase{"negative_header", Concat(Bytes("4A 4D FF FF"), kSeed)},
        StashCase{"first_record_one_byte_late", Concat(Bytes("4A 4D 01 00 00"), kSeed)},
        StashCase{"first_record_far_behind", Concat(Concat(Header(1), std::vector<std::uint8_t>(70000, 0x22)), kSeed)},
        StashCase{"count_mismatch", Concat(Header(5), Concat(kSeed, kSeed))},
        // Starts one byte apart: records of a single byte, each cell read past its own end.
        StashCase{"one_byte_records", Concat(Header(4), Bytes("10 10 10 10 00 08 00 00 08"))},
        // A last 0x10 too close to the end to be tested as a record start.
        StashCase{"start_in_the_last_six_bytes", Concat(Header(1), Concat(kSeed, Bytes("10 00 00 00 00 08")))},
        StashCase{"record_longer_than_every_piece",
                  Concat(Concat(Header(2), Concat(kSeed, std::vector<std::uint8_t>(100000, 0x22))), kSeed)},
        StashCase{"more_records_than_a_listing_holds",
                  Repeated(Header(0x7FFF), Bytes("10 00 00 00 00 00 08"), static_cast<int>(core::kMaxListedItems) + 5)},
        StashCase{"many_records_across_pieces", Repeated(Header(3000), kSeed, 3000)}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test without the fixture. The parameterized ones are registered under Cases/WalkAsScan,
// so the shared name does not clash.
TEST(WalkAsScan, RandomStashesWithRecordsOfEveryLength) {
    // The fixed seed repeats the same stashes on every run, so the round number in a failure is
    // enough to find the bytes again.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::uint8_t> bytes = Header(0);
        const int records = std::uniform_int_distribution<int>(0, 400)(random);
        for (int r = 0; r < records; ++r) {
            std::vector<std::uint8_t> record(std::uniform_int_distribution<std::size_t>(1, 90)(random));
            // Mostly 0x10 bytes and signature-like ones, so that starts and near-starts abound.
            for (auto& b : record) b = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 3)(random) == 0 ? 0x10 : random() & 0x1F);
            // Set after the random fill, which would otherwise overwrite it.
            record[0] = 0x10;
            // Keeps the high digit, so 0x13 becomes 0x18. In a shorter record the byte six places
            // on belongs to a later record, and whether it reads as a start is left to chance.
            if (record.size() >= 7) record[6] = static_cast<std::uint8_t>((record[6] & 0xF0) | 0x08);
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        // Scanned while the header still says 0, only to learn how many records are found; random
        // bytes can add or lose starts, so this may differ from records.
        const core::ScanResult scan = core::ScanStash(bytes);
        // Two rounds in three write the count found, so that header and records agree. Every third
        // writes the number generated, which may disagree. Both outcomes that list items are thus
        // within reach.
        const int count = round % 3 == 0 ? records : static_cast<int>(scan.FoundCount);
        bytes[2] = static_cast<std::uint8_t>(count & 0xFF);
        bytes[3] = static_cast<std::uint8_t>(count >> 8);
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectSameAsScan(bytes);
    }
}

// The read fails before the header, inside it, and at byte 200, where 19 records are complete and
// six bytes of the next have been read.
TEST(WalkStash, AFailedReadIsReportedAndListsNothingPastIt) {
    const std::vector<std::uint8_t> bytes = Repeated(Header(50), kSeed, 50);
    for (const std::size_t failAt : {std::size_t{0}, std::size_t{2}, std::size_t{200}}) {
        SCOPED_TRACE("fails after " + std::to_string(failAt) + " bytes");
        std::size_t at = 0;
        int listed = 0;
        const cli::StashWalk walk = cli::WalkStash(
            [&](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
                // nullopt reports a failure; returning 0 here would look like the end of a shorter
                // file.
                if (at >= failAt) return std::nullopt;
                const std::size_t n = std::min({into.size(), failAt - at, std::size_t{16}});
                std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin());
                at += n;
                return n;
            },
            [&](const core::StashItem&, std::span<const std::uint8_t>) { ++listed; }, 32);
        EXPECT_TRUE(walk.ReadFailed);
        EXPECT_EQ(walk.Size, failAt);
        // Each record takes ten bytes, so none may be listed for 0 or 2 bytes and at most 20 for
        // 200.
        EXPECT_LE(listed * kSeed.size(), failAt);
    }
}

// ---- the file read twice ----

void Overwrite(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // Opening for both reading and writing does not truncate, so contents shorter than the file
    // would leave its old tail behind. The stream closes on return, which puts the bytes in the
    // file before the next walk.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);  // in place, the same file
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The verdict in same comes only after the records have been handed over, so a caller must not
// rely on them until it has looked at it.
std::vector<core::StashItem> WalkAgain(cli::StashPieces& pieces, bool& same) {
    std::vector<core::StashItem> items;
    same = pieces.WalkAgain([&](const core::StashItem& item, std::span<const std::uint8_t>) { items.push_back(item); });
    return items;
}

TEST(StashPieces, TheSecondWalkListsTheRecordsTheFirstCounted) {
    const testing_support::ScratchDir dir;
    const std::vector<std::uint8_t> bytes = Repeated(Header(9000), kSeed, 9000);  // beyond one piece
    const fs::path path = dir.Write("s.qxs", bytes);
    core::files::FileError error;
    cli::StashPieces pieces = cli::StashPieces::Open(path, error);
    ASSERT_FALSE(error) << error.Detail;
    // First() already holds the outcome and count before anything has been listed.
    EXPECT_EQ(pieces.First().Outcome, core::ScanOutcome::Loaded);
    EXPECT_EQ(pieces.First().FoundCount, 9000u);
    // Starts as the opposite of what is expected, here and in the tests below, so a verdict never
    // set would fail.
    bool same = false;
    EXPECT_EQ(WalkAgain(pieces, same).size(), 9000u);
    EXPECT_TRUE(same);
}

TEST(StashPieces, AFileWrittenInPlaceBetweenTheWalksIsToldApart) {
    const testing_support::ScratchDir dir;
    const std::vector<std::uint8_t> two = Repeated(Header(2), kSeed, 2);
    struct Change {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The first change grows the file from 24 to 34 bytes. The second keeps the length and both
    // records and alters only the header's count, so comparing sizes or records alone would miss
    // it.
    for (const Change& change : {Change{"a record more", Repeated(Header(3), kSeed, 3)},
                                 Change{"another header count, same length", Repeated(Header(7), kSeed, 2)}}) {
        SCOPED_TRACE(change.name);
        // Puts the two-record file back for each change, before it is opened anew.
        const fs::path path = dir.Write("s.qxs", two);
        core::files::FileError error;
        cli::StashPieces pieces = cli::StashPieces::Open(path, error);
        ASSERT_FALSE(error);
        Overwrite(path, change.bytes);
        bool same = true;
        WalkAgain(pieces, same);
        EXPECT_FALSE(same);
    }
}

TEST(StashPieces, AFileRenamedOverItIsNotSeen) {
    const testing_support::ScratchDir dir;
    const fs::path path = dir.Write("s.qxs", Repeated(Header(2), kSeed, 2));
    core::files::FileError error;
    cli::StashPieces pieces = cli::StashPieces::Open(path, error);
    ASSERT_FALSE(error);
    // The path now names a file of five records, while pieces still has the old one open. Listing
    // two records shows that the second walk reads through that open file and does not go back to
    // the path.
    fs::rename(dir.Write("new.qxs", Repeated(Header(5), kSeed, 5)), path);  // a save by rename
    bool same = false;
    EXPECT_EQ(WalkAgain(pieces, same).size(), 2u);
    EXPECT_TRUE(same);
}

// What the whole read refuses is refused with its error, so the listing's messages stay as they were.
TEST(StashPieces, WhatTheWholeReadRefusesGivesItsError) {
    const testing_support::ScratchDir dir;
    fs::create_directory(dir.Path() / "folder");
    const fs::path large = dir.Path() / "large.qxs";
    {
        std::ofstream file(large, std::ios::binary);
        // The length is given because the text holds zero bytes, at which a plain string would
        // end.
        file.write("JM\0\0", 4);
    }
    // The stream is closed by the end of its block, so its four bytes are written before the file
    // is stretched to one byte past the limit.
    fs::resize_file(large, core::files::kDefaultReadLimit + 1);
    struct Case {
        fs::path path;
        core::files::FileErrorKind kind;
    };
    for (const Case& c : {Case{dir.Path() / "missing.qxs", core::files::FileErrorKind::NotFound},
                          Case{dir.Path() / "folder", core::files::FileErrorKind::NotAFile},
                          Case{large, core::files::FileErrorKind::TooLarge}}) {
        SCOPED_TRACE(c.path.filename().string());
        core::files::FileError error;
        cli::StashPieces::Open(c.path, error);
        EXPECT_EQ(error.Kind, c.kind);
        // Compared with a whole read of the same path as well as with the kind named above, so a
        // change in either reader shows up.
        EXPECT_EQ(error.Kind, core::files::ReadWholeFile(c.path).Error.Kind);
        EXPECT_EQ(error.Cause, core::files::ReadWholeFile(c.path).Error.Cause);
    }
}

}  // namespace
