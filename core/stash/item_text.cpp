// The two text forms of a record: its hex (ItemHex) and its neutral template.
#include "core/stash/stash_file.h"

#include <cstring>

namespace core {
namespace {

// Two characters per byte, so encoding is one table look-up and one 2-byte store a byte.
struct HexTable {
    char pairs[256][2];
    constexpr HexTable() : pairs{} {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            pairs[b][0] = digits[b >> 4];
            pairs[b][1] = digits[b & 0x0F];
        }
    }
};
constexpr HexTable kHex;

void EncodeHex(std::span<const std::uint8_t> bytes, char* dst) {
    for (const std::uint8_t b : bytes) {
        std::memcpy(dst, kHex.pairs[b], 2);
        dst += 2;
    }
}

}  // namespace

void AppendHex(std::span<const std::uint8_t> bytes, std::string& out) {
    const std::size_t old = out.size();
    out.resize(old + bytes.size() * 2);
    EncodeHex(bytes, out.data() + old);
}

std::string MakeItemHex(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t last) {
    const auto record = bytes.subspan(first, last - first + 1);
    std::string hex(record.size() * 2, '\0');
    EncodeHex(record, hex.data());
    return hex;
}

namespace {

// Byte offset at which the character with 0-based index n starts (text.size() when the text
// has n characters or fewer). Characters are UTF-8 code points, so text typed by the user
// is never cut inside a character.
std::size_t CharacterOffset(std::string_view text, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u;
        if (continuation) continue;
        if (seen == n) return i;
        ++seen;
    }
    return text.size();
}

}  // namespace

std::string MakeItemTemplate(std::string_view text) {
    // Characters counted from 1: 1-10 stay, 11-12 become "00", 13 stays, 14 becomes "8",
    // 15 onwards stay.
    const std::size_t at11 = CharacterOffset(text, 10);
    const std::size_t at13 = CharacterOffset(text, 12);
    const std::size_t at14 = CharacterOffset(text, 13);
    const std::size_t at15 = CharacterOffset(text, 14);
    std::string result(text.substr(0, at11));
    result += "00";
    result += text.substr(at13, at14 - at13);
    result += '8';
    result += text.substr(at15);
    return result;
}

}  // namespace core
