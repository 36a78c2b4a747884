// Built with -mavx512f (see CMakeLists.txt), called only when the processor has AVX-512.
#if defined(__GNUC__) && !defined(__clang__)
// GCC takes the undefined vectors that avx512fintrin.h begins its shuffles with for uninitialised.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "core/backup/xxh3_canonical.h"
#include "core/backup/xxh3_digest.h"

namespace core::backup::detail {

void Xxh3Avx512(const void* data, std::size_t size, unsigned char* digest) { Xxh3Canonical(data, size, digest); }

}  // namespace core::backup::detail
