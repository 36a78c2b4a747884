// The stash file as this tool reads it: a four-byte header ("JM" and a record count) followed
// by item records back to back. A record is recognised only by its start signature; its grid
// cell is packed into its bytes 5 and 6. Every other byte is carried along unchanged.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr std::uint8_t kMarkFirst = 0x4A;   // 'J'
inline constexpr std::uint8_t kMarkSecond = 0x4D;  // 'M'
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kSignatureSize = 7;   // a record start is tested over 7 bytes
inline constexpr int kMaxRecordCount = 32767;      // counts are signed 16-bit numbers
inline constexpr std::array<std::uint8_t, 4> kEmptyStash = {kMarkFirst, kMarkSecond, 0x00, 0x00};

// One record of a scanned file: its cell and where its bytes lie in that file. Its hex is made
// only when someone looks at it (ItemHex), so opening a file costs no text per record.
struct StashItem {
    int X;
    int Y;
    std::size_t Offset;  // the record is bytes [Offset, Offset + Size) of the file
    std::size_t Size;
};

enum class ScanOutcome { Loaded, BadMark, BadFirstRecord, CountMismatch };

// One past the largest count a header can state: every loadable stash lists all its records,
// and a hostile file of millions of tiny records costs no more than this many items.
inline constexpr std::size_t kMaxListedItems = 32768;

inline constexpr int kGridColumns = 16;  // X as decoded: 0 to 15
inline constexpr int kGridRows = 12;     // Y as decoded: 0 to 11
using CellSet = std::bitset<kGridColumns * kGridRows>;

// The bit of cell (x, y) in a CellSet.
constexpr std::size_t CellBit(int x, int y) { return static_cast<std::size_t>(y * kGridColumns + x); }

struct ScanResult {
    ScanOutcome Outcome;
    int HeaderCount;               // offsets 2-3 as a signed 16-bit number; 0 for BadMark
    std::vector<StashItem> Items;  // in file order, at most kMaxListedItems
    std::uint64_t FoundCount = 0;  // every record start found, also past the cap
    CellSet Cells;                 // cell (x, y) at bit y * 16 + x holds at least one record
};

struct Position {
    int X;
    int Y;
};

// True when the record start signature holds at offset p. Offsets p to p + 6 outside the
// buffer make it false rather than reading past the end.
bool IsRecordStart(std::span<const std::uint8_t> bytes, std::size_t p);

// The cell packed into bytes p + 5 and p + 6. Requires p + 6 < bytes.size().
Position DecodePosition(std::span<const std::uint8_t> bytes, std::size_t p);

// The header count as a signed 16-bit number. Requires at least four bytes.
int ReadHeaderCount(std::span<const std::uint8_t> bytes);

// Upper-case hex of bytes[first..last], both included. Requires first <= last < size.
std::string MakeItemHex(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t last);

// Appends the upper-case hex of bytes to out.
void AppendHex(std::span<const std::uint8_t> bytes, std::string& out);

// The upper-case hex of one record of the file whose bytes are given.
std::string ItemHex(std::span<const std::uint8_t> bytes, const StashItem& item);

// The bytes of one record of the file whose bytes are given.
std::span<const std::uint8_t> ItemBytes(std::span<const std::uint8_t> bytes, const StashItem& item);

// Reads the whole file's bytes and lists its records. Never reads out of bounds. The outcome
// compares FoundCount with the header count, so it stays exact past the cap on Items.
ScanResult ScanStash(std::span<const std::uint8_t> bytes);

// The record text with its position neutralised: characters 11-12 become "00" and
// character 14 becomes "8". Shorter texts get the same rule applied literally.
std::string MakeItemTemplate(std::string_view text);

// The bytes a hex text stands for: two digits a byte, either case. Nothing when the text has an
// odd length or holds anything but hex digits.
std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view text);

// The template rule on bytes: byte 5 becomes 0x00, the low digit of byte 6 becomes 8. Records
// shorter than seven bytes are left as they are.
void NeutralisePosition(std::span<std::uint8_t> record);

enum class EncodeStatus { Ok, RecordTooShort, RowByteOverflow };

// Writes cell (x, y) into a record's bytes 5 and 6: byte 5 <- x*4 + (y mod 4)*64,
// byte 6 <- byte 6 + floor(y / 4). Leaves the record untouched unless it returns Ok.
// Requires 0 <= x <= 63 and 0 <= y.
EncodeStatus EncodePosition(std::span<std::uint8_t> record, int x, int y);

}  // namespace core
