// XXH3-128 of bytes as its 16 canonical bytes (big-endian), for StateHash: with AVX-512 or AVX2
// where they were built in and the processor has them (AVX2 more than twice as fast as SSE2,
// AVX-512 a third faster again on a stash), else with SSE2, which every x86-64 has. The wide
// builds are compiled apart (-mavx2, -mavx512f); their signatures hold plain C types so that no
// C++ inline function of such a file, built for its instructions, can be taken for another's copy.
#pragma once

#include <cstddef>

namespace core::backup::detail {

enum class Xxh3Build { Portable, Avx2, Avx512 };

// The fastest build that is built in and that the processor runs.
Xxh3Build FastestXxh3Build();

void Xxh3Portable(const void* data, std::size_t size, unsigned char* digest);
// Each only when FastestXxh3Build() is that build or a wider one.
void Xxh3Avx2(const void* data, std::size_t size, unsigned char* digest);
void Xxh3Avx512(const void* data, std::size_t size, unsigned char* digest);

}  // namespace core::backup::detail
