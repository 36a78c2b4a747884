// UTF-8 well-formedness, by the byte ranges of the Unicode Standard (Table 3-7). Two ways to
// the same answer: sixteen bytes a step where the processor has SSSE3 (nearly every x86-64
// one), else a shift-based state machine, one table look-up and one shift a byte.
#include "core/database/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/database/item_database.h"

#if defined(__x86_64__) || defined(_M_X64)
#define QX_UTF8_BLOCKS 1
#include <tmmintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
// GCC and Clang compile SSSE3 instructions only in functions marked for them; MSVC in any.
#if defined(__GNUC__) || defined(__clang__)
#define QX_SSSE3 __attribute__((target("ssse3")))
#else
#define QX_SSSE3
#endif
#endif

namespace core {
namespace {

// A state is the bit offset of its 6-bit slot in a table row; the row of a byte holds, in
// the slot of each state, the state that byte leads to. Error is 0, so every transition not
// set below leads to it, and it leads only to itself.
enum State : unsigned {
    Error = 0,
    Accept = 6,
    Tail1 = 12,      // one continuation byte 80..BF to go
    Tail2 = 18,
    Tail3 = 24,
    AfterE0 = 30,    // next A0..BF (no overlong forms)
    AfterED = 36,    // next 80..9F (no surrogates)
    AfterF0 = 42,    // next 90..BF (no overlong forms)
    AfterF4 = 48,    // next 80..8F (nothing above U+10FFFF)
};

using Table = std::array<std::uint64_t, 256>;

constexpr void Set(Table& table, State from, unsigned first, unsigned last, State to) {
    for (unsigned byte = first; byte <= last; ++byte) table[byte] |= std::uint64_t{to} << from;
}

constexpr Table MakeTable() {
    Table table{};
    Set(table, Accept, 0x00, 0x7F, Accept);
    Set(table, Accept, 0xC2, 0xDF, Tail1);
    Set(table, Accept, 0xE0, 0xE0, AfterE0);
    Set(table, Accept, 0xE1, 0xEC, Tail2);
    Set(table, Accept, 0xED, 0xED, AfterED);
    Set(table, Accept, 0xEE, 0xEF, Tail2);
    Set(table, Accept, 0xF0, 0xF0, AfterF0);
    Set(table, Accept, 0xF1, 0xF3, Tail3);
    Set(table, Accept, 0xF4, 0xF4, AfterF4);
    Set(table, Tail1, 0x80, 0xBF, Accept);
    Set(table, Tail2, 0x80, 0xBF, Tail1);
    Set(table, Tail3, 0x80, 0xBF, Tail2);
    Set(table, AfterE0, 0xA0, 0xBF, Tail1);
    Set(table, AfterED, 0x80, 0x9F, Tail1);
    Set(table, AfterF0, 0x90, 0xBF, Tail2);
    Set(table, AfterF4, 0x80, 0x8F, Tail2);
    return table;
}

constexpr Table kTransitions = MakeTable();
// The state after running the machine over bytes, starting from state.
std::uint64_t Run(const unsigned char* bytes, std::size_t size, std::uint64_t state) {
    for (std::size_t i = 0; i < size; ++i) state = (kTransitions[bytes[i]] >> state) & 63;
    return state;
}

}  // namespace

// Each step of the machine waits for the one before, so the text is cut in four at character
// starts and the quarters run side by side; the text is valid when all of them are.
bool utf8::IsValidByTable(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const auto characterStart = [&](std::size_t at) {
        while (at < size && (bytes[at] & 0xC0) == 0x80) ++at;
        return at;
    };
    const std::size_t b = characterStart(size / 4);
    const std::size_t c = characterStart(std::max(b, size / 2));
    const std::size_t d = characterStart(std::max(c, size / 4 * 3));
    const std::size_t common = std::min({b, c - b, d - c, size - d});

    std::uint64_t first = Accept, second = Accept, third = Accept, fourth = Accept;
    for (std::size_t i = 0; i < common; ++i) {
        first = (kTransitions[bytes[i]] >> first) & 63;
        second = (kTransitions[bytes[b + i]] >> second) & 63;
        third = (kTransitions[bytes[c + i]] >> third) & 63;
        fourth = (kTransitions[bytes[d + i]] >> fourth) & 63;
    }
    first = Run(bytes + common, b - common, first);
    second = Run(bytes + b + common, c - b - common, second);
    third = Run(bytes + c + common, d - c - common, third);
    fourth = Run(bytes + d + common, size - d - common, fourth);
    return first == Accept && second == Accept && third == Accept && fourth == Accept;
}

#ifdef QX_UTF8_BLOCKS
namespace {

// The "lookup" check of Keiser and Lemire (Validating UTF-8 in less than one instruction per
// byte, 2021). What can be wrong with a pair of bytes, one bit each: a pair is wrong when all
// three tables (its first byte's high and low nibble, its second byte's high nibble) share a
// bit, except for two continuation bytes, which are wrong exactly when no lead byte two or
// three back wants them.
enum PairError : std::uint8_t {
    TooShort = 1 << 0,      // a lead byte not followed by a continuation
    TooLong = 1 << 1,       // a continuation after an ASCII byte
    Overlong3 = 1 << 2,     // E0 80..9F
    TooLarge = 1 << 3,      // F4 90..BF, F5..FF
    Surrogate = 1 << 4,     // ED A0..BF
    Overlong2 = 1 << 5,     // C0, C1
    TooLarge1000 = 1 << 6,  // F5..FF 80..8F
    Overlong4 = 1 << 6,     // F0 80..8F
    TwoContinuations = 1 << 7,
};
constexpr std::uint8_t kCarry = TooShort | TooLong | TwoContinuations;  // whatever the low nibble

using NibbleTable = std::array<std::uint8_t, 16>;

// The entry of table for each of nibbles' bytes (each 0..15).
QX_SSSE3 __m128i LookUp(const NibbleTable& table, __m128i nibbles) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())), nibbles);
}

QX_SSSE3 __m128i HighNibbles(__m128i bytes) { return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F)); }

// The errors of each byte of input with the bytes before it, previous holding the 16 before.
QX_SSSE3 __m128i BlockErrors(__m128i input, __m128i previous) {
    constexpr std::uint8_t kLead4 = TooShort | TooLarge | TooLarge1000 | Overlong4;
    constexpr std::uint8_t kAbove4 = kCarry | TooLarge | TooLarge1000;
    constexpr std::uint8_t kCont8 = TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge1000 | Overlong4;
    constexpr std::uint8_t kCont9 = TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge;
    constexpr std::uint8_t kContAB = TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge;
    static constexpr NibbleTable kFirstHigh = {
        TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,                  // 0_______
        TwoContinuations, TwoContinuations, TwoContinuations, TwoContinuations,                  // 10______
        TooShort | Overlong2, TooShort, TooShort | Overlong3 | Surrogate, kLead4};               // 1100, 1101, 1110, 1111
    static constexpr NibbleTable kFirstLow = {
        kCarry | Overlong3 | Overlong2 | Overlong4, kCarry | Overlong2, kCarry, kCarry,          // ____0000 .. ____0011
        kCarry | TooLarge, kAbove4, kAbove4, kAbove4,                                            // ____0100 .. ____0111
        kAbove4, kAbove4, kAbove4, kAbove4, kAbove4, kAbove4 | Surrogate, kAbove4, kAbove4};     // ____1000 .. ____1111
    static constexpr NibbleTable kSecondHigh = {
        TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,          // 0_______
        kCont8, kCont9, kContAB, kContAB,                                                        // 1000, 1001, 101_
        TooShort, TooShort, TooShort, TooShort};                                                 // 11______
    const __m128i before1 = _mm_alignr_epi8(input, previous, 15);
    const __m128i pairs = _mm_and_si128(_mm_and_si128(LookUp(kFirstHigh, HighNibbles(before1)),
                                                      LookUp(kFirstLow, _mm_and_si128(before1, _mm_set1_epi8(0x0F)))),
                                        LookUp(kSecondHigh, HighNibbles(input)));
    // A byte that is the third of an E0..FF sequence or the fourth of an F0..FF one.
    const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 14), _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 13), _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i wanted = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    return _mm_xor_si128(pairs, wanted);
}

}  // namespace

bool utf8::BlocksSupported() {
#if defined(_MSC_VER)
    static const bool supported = [] {
        int registers[4];
        __cpuid(registers, 1);
        return (registers[2] & (1 << 9)) != 0;
    }();
#else
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
#endif
    return supported;
}

QX_SSSE3 bool utf8::IsValidByBlocks(std::string_view text) {
    constexpr std::size_t kBlock = 16;
    __m128i errors = _mm_setzero_si128();
    __m128i previous = _mm_setzero_si128();
    std::size_t at = 0;
    for (; at + kBlock <= text.size(); at += kBlock) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        errors = _mm_or_si128(errors, BlockErrors(input, previous));
        previous = input;
    }
    if (at < text.size()) {
        char last[kBlock] = {};  // NULs after the end: a character cut off there lacks its continuation
        std::memcpy(last, text.data() + at, text.size() - at);
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
        errors = _mm_or_si128(errors, BlockErrors(input, previous));
        previous = input;
    }
    errors = _mm_or_si128(errors, BlockErrors(_mm_setzero_si128(), previous));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) == 0xFFFF;
}
#else
bool utf8::BlocksSupported() { return false; }

bool utf8::IsValidByBlocks(std::string_view text) { return IsValidByTable(text); }
#endif

bool IsValidUtf8(std::string_view text) {
    return utf8::BlocksSupported() ? utf8::IsValidByBlocks(text) : utf8::IsValidByTable(text);
}

}  // namespace core
