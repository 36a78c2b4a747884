// UTF-8 well-formedness, by the byte ranges of the Unicode Standard (Table 3-7), as a
// shift-based state machine: one table look-up and one shift a byte, with no branch that
// depends on the text, so mixed Chinese and ASCII runs as fast as either alone.
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/database/item_database.h"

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
bool IsValidUtf8(std::string_view text) {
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

}  // namespace core
