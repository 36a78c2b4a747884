// Built with -mavx2 (see CMakeLists.txt), called only when the processor has AVX2.
#include "core/backup/xxh3_canonical.h"
#include "core/backup/xxh3_digest.h"

namespace core::backup::detail {

void Xxh3Avx2(const void* data, std::size_t size, unsigned char* digest) { Xxh3Canonical(data, size, digest); }

}  // namespace core::backup::detail
