// Looking for bytes in database text 64 at a time: the text is megabytes long, and a byte at
// a time was most of the cost of reading it. SSE2, which every x86-64 processor has, compares
// 16 bytes in one step; elsewhere a plain loop does the same.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QX_BYTE_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace core::byte_scan {

inline constexpr std::size_t kBlockSize = 64;

// Bit k set where bytes[k] is a or b, for the 64 bytes at bytes.
inline std::uint64_t BlockMarks(const char* bytes, char a, char b) {
#ifdef QX_BYTE_SCAN_SSE2
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    std::uint64_t marks = 0;
    for (std::size_t part = 0; part < kBlockSize / 16; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(chunk, first), _mm_cmpeq_epi8(chunk, second));
        marks |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(found))) << (16 * part);
    }
    return marks;
#else
    std::uint64_t marks = 0;
    for (std::size_t k = 0; k < kBlockSize; ++k) {
        marks |= static_cast<std::uint64_t>(bytes[k] == a || bytes[k] == b) << k;
    }
    return marks;
#endif
}

// Calls onBlock(offset, marks) for each 64-byte block of text from its start, marks having
// bit k set where text[offset + k] is a or b; the last block may be shorter.
template <typename OnBlock>
void ForEachBlock(std::string_view text, char a, char b, OnBlock&& onBlock) {
    std::size_t offset = 0;
    for (; offset + kBlockSize <= text.size(); offset += kBlockSize) onBlock(offset, BlockMarks(text.data() + offset, a, b));
    const std::size_t rest = text.size() - offset;
    if (rest == 0) return;
    char last[kBlockSize] = {};
    std::memcpy(last, text.data() + offset, rest);
    onBlock(offset, BlockMarks(last, a, b) & ((std::uint64_t{1} << rest) - 1));  // not the padding
}

// How many times c stands in text.
inline std::size_t CountByte(std::string_view text, char c) {
    std::size_t count = 0;
    ForEachBlock(text, c, c, [&count](std::size_t, std::uint64_t marks) { count += static_cast<std::size_t>(std::popcount(marks)); });
    return count;
}

}  // namespace core::byte_scan
