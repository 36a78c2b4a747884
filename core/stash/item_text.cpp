// The two text forms of a record: its hex (ItemHex) and its neutral template.
#include "core/stash/stash_file.h"

#include <cstring>

namespace core {
namespace {

// Hex is written a block of 32 bytes at a time. Two short loops of fixed length, one that
// turns the nibbles into digits and one that interleaves them, are the shape GCC and Clang
// turn into SIMD code at -O2 without intrinsics: about twice as fast as a 256-entry table of
// digit pairs. Other compilers still get plain, correct loops.
constexpr std::size_t kBlockBytes = 32;

constexpr std::uint8_t HexDigit(std::uint8_t nibble) {
    return static_cast<std::uint8_t>(nibble + (nibble > 9 ? 'A' - 10 : '0'));
}

// kBlockBytes bytes from src to 2 * kBlockBytes characters at dst.
inline void EncodeBlock(const std::uint8_t* src, char* dst) {
    std::uint8_t high[kBlockBytes];
    std::uint8_t low[kBlockBytes];
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        high[i] = HexDigit(static_cast<std::uint8_t>(src[i] >> 4));
        low[i] = HexDigit(static_cast<std::uint8_t>(src[i] & 0x0F));
    }
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        dst[2 * i] = static_cast<char>(high[i]);
        dst[2 * i + 1] = static_cast<char>(low[i]);
    }
}

// n >= kBlockBytes bytes: whole blocks, then the tail as one more whole block that ends at
// the last byte. The overlap with the block before gets the same digits written twice.
void EncodeLong(const std::uint8_t* src, std::size_t n, char* dst) {
    std::size_t i = 0;
    for (; i + kBlockBytes <= n; i += kBlockBytes) EncodeBlock(src + i, dst + 2 * i);
    if (i < n) EncodeBlock(src + n - kBlockBytes, dst + 2 * (n - kBlockBytes));
}

// n < kBlockBytes bytes: one block encoded from a zero-padded copy into text, of which the
// first 2 * n characters are the hex of the n bytes.
void EncodePadded(const std::uint8_t* src, std::size_t n, char (&text)[2 * kBlockBytes]) {
    std::uint8_t block[kBlockBytes] = {};
    if (n > 0) std::memcpy(block, src, n);
    EncodeBlock(block, text);
}

// Copies len < 2 * kBlockBytes characters with two overlapping fixed-size copies. GCC turns a
// memcpy whose length it knows to be small into "rep movs", which is slow to start and cost
// more than encoding the whole record.
void CopyShort(const char* from, std::size_t len, char* to) {
    static_assert(2 * kBlockBytes == 64);
    if (len >= 32) {
        std::memcpy(to, from, 32);
        std::memcpy(to + len - 32, from + len - 32, 32);
    } else if (len >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + len - 16, from + len - 16, 16);
    } else if (len >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + len - 8, from + len - 8, 8);
    } else if (len >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + len - 4, from + len - 4, 4);
    } else {
        for (std::size_t i = 0; i < len; ++i) to[i] = from[i];
    }
}

}  // namespace

void AppendHex(std::span<const std::uint8_t> bytes, std::string& out) {
    const std::size_t n = bytes.size();
    const std::size_t old = out.size();
    out.resize(old + n * 2);
    if (n >= kBlockBytes) {
        EncodeLong(bytes.data(), n, out.data() + old);
    } else {
        char text[2 * kBlockBytes];
        EncodePadded(bytes.data(), n, text);
        CopyShort(text, n * 2, out.data() + old);
    }
}

std::string MakeItemHex(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t last) {
    const std::uint8_t* src = bytes.data() + first;
    const std::size_t n = last - first + 1;
    std::string hex(n * 2, '\0');
    if (n >= kBlockBytes) {
        EncodeLong(src, n, hex.data());
        return hex;
    }
    // Shorter than a block: encoded on the stack, then copied in.
    char text[2 * kBlockBytes];
    if (bytes.size() - first >= kBlockBytes) {
        // A whole block from the record start reads past the record but not past the buffer,
        // which is cheaper than copying the record into a padded block first.
        EncodeBlock(src, text);
    } else {
        EncodePadded(src, n, text);
    }
    CopyShort(text, n * 2, hex.data());
    return hex;
}

std::span<const std::uint8_t> ItemBytes(std::span<const std::uint8_t> bytes, const StashItem& item) {
    return bytes.subspan(item.Offset, item.Size);
}

std::string ItemHex(std::span<const std::uint8_t> bytes, const StashItem& item) {
    std::string hex;
    AppendHex(ItemBytes(bytes, item), hex);
    return hex;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

void NeutralisePosition(std::span<std::uint8_t> record) {
    if (record.size() < kSignatureSize) return;
    record[5] = 0x00;
    record[6] = static_cast<std::uint8_t>((record[6] & 0xF0) | 0x08);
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
