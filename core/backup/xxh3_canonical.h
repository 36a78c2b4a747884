// The body of every build of xxh3_digest.h, for the file of each build alone: xxhash.h inlined
// with all its functions static, so that each file keeps the instructions it was built for.
#pragma once

#include <cstddef>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace core::backup::detail {
namespace {

void Xxh3Canonical(const void* data, std::size_t size, unsigned char* digest) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(data, size));
    for (std::size_t i = 0; i < sizeof canonical.digest; ++i) digest[i] = canonical.digest[i];
}

}  // namespace
}  // namespace core::backup::detail
