/*
 * Hashes a stash's bytes into the text its history records, and tells whether a recorded hash
 * stands for given bytes. StateHash lets FastestXxh3Build choose one of three builds, then writes
 * the digest behind its word. StateHasher keeps what it has computed, so comparing one file with
 * many entries costs at most one hash of each form. The word in front of a recorded hash decides
 * which form is computed.
 */
#include "core/backup/state_hash.h"

#include <array>

#include "core/backup/sha1.h"
#include "core/backup/xxh3_canonical.h"  // header-only: no library to link, on Windows either
#include "core/backup/xxh3_digest.h"

namespace core::backup {

namespace detail {

void Xxh3Portable(const void* data, std::size_t size, unsigned char* digest) { Xxh3Canonical(data, size, digest); }

#ifndef QX_XXH3_AVX2
// Keeps the switch in StateHash linking when this build is left out; FastestXxh3Build does not
// choose it then.
void Xxh3Avx2(const void* data, std::size_t size, unsigned char* digest) { Xxh3Portable(data, size, digest); }
#endif
#ifndef QX_XXH3_AVX512
void Xxh3Avx512(const void* data, std::size_t size, unsigned char* digest) { Xxh3Portable(data, size, digest); }
#endif

Xxh3Build FastestXxh3Build() {
#if defined(QX_XXH3_AVX2) || defined(QX_XXH3_AVX512)
    static const Xxh3Build build = [] {
        __builtin_cpu_init();
#ifdef QX_XXH3_AVX512
        // The widest build is asked for first: a processor with both would otherwise stop at AVX2.
        if (__builtin_cpu_supports("avx512f")) return Xxh3Build::Avx512;
#endif
#ifdef QX_XXH3_AVX2
        if (__builtin_cpu_supports("avx2")) return Xxh3Build::Avx2;
#endif
        return Xxh3Build::Portable;
    }();
    return build;
#else
    return Xxh3Build::Portable;
#endif
}

}  // namespace detail

namespace {

constexpr std::string_view kXxh3Word = "xxh3:";
constexpr std::string_view kSha1Word = "sha1:";
constexpr std::size_t kXxh3Digits = 32;
constexpr std::size_t kSha1Digits = 40;

bool IsLowerHex(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool HasForm(std::string_view recorded, std::string_view word, std::size_t digits) {
    return recorded.starts_with(word) && IsLowerHex(recorded.substr(word.size()), digits);
}

}  // namespace

std::string StateHash(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, 16> digest;
    switch (detail::FastestXxh3Build()) {
        case detail::Xxh3Build::Avx512: detail::Xxh3Avx512(bytes.data(), bytes.size(), digest.data()); break;
        case detail::Xxh3Build::Avx2: detail::Xxh3Avx2(bytes.data(), bytes.size(), digest.data()); break;
        case detail::Xxh3Build::Portable: detail::Xxh3Portable(bytes.data(), bytes.size(), digest.data()); break;
    }
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text(kXxh3Word);
    // High half first: a byte 0xA7 adds "a7", so 16 bytes give 32 digits and a text of 37
    // characters.
    for (const unsigned char byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

bool IsStateHash(std::string_view recorded) {
    return HasForm(recorded, kXxh3Word, kXxh3Digits) || HasForm(recorded, kSha1Word, kSha1Digits);
}

bool IsCurrentForm(std::string_view recorded) { return HasForm(recorded, kXxh3Word, kXxh3Digits); }

std::string FromBareSha1(std::string_view hex) { return std::string(kSha1Word) + std::string(hex); }

const std::string& StateHasher::Hash() const {
    // Empty means not computed yet: a finished hash has at least its word in it.
    if (hash_.empty()) hash_ = StateHash(bytes_);
    return hash_;
}

bool StateHasher::Names(std::string_view recorded) const {
    // A text with neither word goes on to the comparison with the XXH3 form and does not match.
    if (recorded.starts_with(kSha1Word)) {
        if (sha1_.empty()) sha1_ = FromBareSha1(Sha1Hex(bytes_));
        return recorded == sha1_;
    }
    return recorded == Hash();
}

}  // namespace core::backup
