// Built with -mavx2 (see CMakeLists.txt), called only when the processor has AVX2. Includes
// nothing but xxhash.h, whose functions are all static here.
#include "core/backup/xxh3_digest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace core::backup::detail {

void Xxh3Avx2(const void* data, std::size_t size, unsigned char* digest) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(data, size));
    for (std::size_t i = 0; i < sizeof canonical.digest; ++i) digest[i] = canonical.digest[i];
}

}  // namespace core::backup::detail
