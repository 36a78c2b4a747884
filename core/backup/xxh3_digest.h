// XXH3-128 of bytes as its 16 canonical bytes (big-endian), for StateHash: with AVX2 where it
// was built in and the processor has it (more than twice as fast), else with SSE2, which every
// x86-64 has. The AVX2 one is compiled apart with -mavx2; its signature holds plain C types so
// that no C++ inline function of that file, built for AVX2, can be taken for another's copy.
#pragma once

#include <cstddef>

namespace core::backup::detail {

void Xxh3Portable(const void* data, std::size_t size, unsigned char* digest);
bool Xxh3Avx2Available();
// Only when Xxh3Avx2Available().
void Xxh3Avx2(const void* data, std::size_t size, unsigned char* digest);

}  // namespace core::backup::detail
