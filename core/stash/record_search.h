// The one search for record starts, shared by the scan and the import writer. A record start
// is an offset p where the signature holds over the seven bytes p to p + 6 (see IsRecordStart);
// offsets whose seven bytes do not all lie inside the buffer are never tested.
//
// Two ways to find them, which must always agree (the tests compare them):
//  - Portable: memchr finds each 0x10 byte (glibc vectorises it), then the signature is tested
//    at that offset alone.
//  - Vector (x86-64, where SSE2 is always there): the 0x10 bytes of 64 offsets at a time come
//    out as one bit mask, and the signature is tested at those offsets alone. On a real stash,
//    where a record starts every few dozen bytes, this spares a memchr call per record.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QX_RECORD_SEARCH_SSE2 1
#endif

namespace core {

enum class SearchMethod { Portable, Vector };

#ifdef QX_RECORD_SEARCH_SSE2
inline constexpr bool kVectorSearchAvailable = true;
#else
inline constexpr bool kVectorSearchAvailable = false;
#endif

namespace record_search_detail {

inline constexpr std::uint8_t kFirstByte = 0x10;
inline constexpr std::size_t kWindow = 7;  // bytes p to p + 6

inline bool SignatureAt(const std::uint8_t* b) {
    const unsigned lowRow = b[6] & 0x0Fu;
    return b[0] == kFirstByte && b[1] < 0x40 && (b[5] & 0x03u) == 0 && lowRow >= 0x8 && lowRow <= 0xA;
}

// Calls onStart(p) for each record start p in [from, end), in order, until it returns false.
// Requires end + 6 <= bytes.size(). Returns false when onStart stopped the search.
template <typename OnStart>
bool PortableRange(const std::uint8_t* data, std::size_t from, std::size_t end, OnStart& onStart) {
    while (from < end) {
        const void* hit = std::memchr(data + from, kFirstByte, end - from);
        if (hit == nullptr) return true;
        const auto p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
        if (SignatureAt(data + p) && !onStart(p)) return false;
        from = p + 1;
    }
    return true;
}

#ifdef QX_RECORD_SEARCH_SSE2
inline constexpr std::size_t kBlock = 64;

// Bit k set when byte p + k is 0x10, for k = 0 to 63.
inline std::uint64_t FirstByteMask(const std::uint8_t* p) {
    const __m128i first = _mm_set1_epi8(static_cast<char>(kFirstByte));
    const auto lane = [&](std::size_t at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, first))));
    };
    return lane(0) | lane(16) << 16 | lane(32) << 32 | lane(48) << 48;
}

template <typename OnStart>
bool VectorRange(const std::uint8_t* data, std::size_t from, std::size_t end, OnStart& onStart) {
    // Each candidate p < end has its seven bytes inside the buffer, since end + 6 <= size.
    for (; from + kBlock <= end; from += kBlock) {
        for (std::uint64_t mask = FirstByteMask(data + from); mask != 0; mask &= mask - 1) {
            const std::size_t p = from + static_cast<std::size_t>(std::countr_zero(mask));
            if (SignatureAt(data + p) && !onStart(p)) return false;
        }
    }
    return PortableRange(data, from, end, onStart);
}
#endif

}  // namespace record_search_detail

// Calls onStart(p), in increasing order, for every record start p at or after from, until it
// returns false. Returns false when onStart stopped the search, true when it ran to the end.
template <SearchMethod method = SearchMethod::Vector, typename OnStart>
bool ForEachRecordStart(std::span<const std::uint8_t> bytes, std::size_t from, OnStart&& onStart) {
    using namespace record_search_detail;
    if (bytes.size() < kWindow) return true;
    const std::size_t end = bytes.size() - kWindow + 1;  // the last offset tested is size - 7
    if (from >= end) return true;
#ifdef QX_RECORD_SEARCH_SSE2
    if constexpr (method == SearchMethod::Vector) return VectorRange(bytes.data(), from, end, onStart);
#endif
    return PortableRange(bytes.data(), from, end, onStart);
}

// The first record start at or after from; bytes.size() when there is none.
template <SearchMethod method = SearchMethod::Vector>
std::size_t NextRecordStart(std::span<const std::uint8_t> bytes, std::size_t from) {
    std::size_t found = bytes.size();
    ForEachRecordStart<method>(bytes, from, [&found](std::size_t p) {
        found = p;
        return false;
    });
    return found;
}

}  // namespace core
