/*
 * Maps neutralised entry data to entry numbers in a hash map and probes it with raw record bytes.
 * Build stores the keys already neutralised, while Hash and Equal neutralise a record's bytes as
 * they read them. Both sides must give bytes 5 and 6 the same values, or a record would miss its
 * own entry.
 */
#include "core/identify/template_index.h"

#include <cstring>

#include "core/stash/stash_file.h"

namespace core {
namespace {

// Bytes 5 and 6 of a template: the position neutralised.
constexpr std::uint8_t NeutralByte5() { return 0x00; }
// Keeps the high digit and fixes the low one at 8: 0x53 and 0x5A both become 0x58.
constexpr std::uint8_t NeutralByte6(std::uint8_t b6) { return static_cast<std::uint8_t>((b6 & 0xF0) | 0x08); }

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
    h ^= word;
    h *= kMultiplier;
    // Multiplication carries changes only towards higher bits; the shift brings them back down to
    // the low ones.
    return h ^ (h >> 29);
}

// A hash of the record's template, read eight bytes at a time. The first word holds bytes 0 to
// 7 with 5 and 6 neutralised; the rest are hashed as they stand.
std::size_t TemplateHash(std::span<const std::uint8_t> bytes) {
    // The length goes in first because the tail is padded with zeros: otherwise a short record and
    // the same one with an extra zero byte could hash alike.
    std::uint64_t h = Mix(0, bytes.size());
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint8_t word[8];
        std::memcpy(word, bytes.data() + i, 8);
        if (i == 0) {
            word[5] = NeutralByte5();
            word[6] = NeutralByte6(word[6]);
        }
        std::uint64_t value;
        std::memcpy(&value, word, 8);
        h = Mix(h, value);
    }
    std::uint8_t tail[8] = {};
    std::memcpy(tail, bytes.data() + i, bytes.size() - i);
    // Reached with seven bytes exactly, when no full word was read and the position lies in the
    // tail.
    if (i == 0 && bytes.size() >= kSignatureSize) {
        tail[5] = NeutralByte5();
        tail[6] = NeutralByte6(tail[6]);
    }
    std::uint64_t value;
    std::memcpy(&value, tail, 8);
    return static_cast<std::size_t>(Mix(h, value));
}

std::span<const std::uint8_t> AsBytes(const std::string& key) {
    return {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()};
}

}  // namespace

std::size_t TemplateIndex::Hash::operator()(const std::string& key) const { return TemplateHash(AsBytes(key)); }

std::size_t TemplateIndex::Hash::operator()(RecordKey key) const { return TemplateHash(key.Bytes); }

// Both sides must hold at least kSignatureSize bytes, or the last length would wrap below zero.
// BuildFrom leaves out shorter keys and Find turns away shorter records before probing.
bool TemplateIndex::Equal::operator()(RecordKey a, const std::string& b) const {
    const std::span<const std::uint8_t> t = AsBytes(b);
    if (a.Bytes.size() != t.size()) return false;
    // Keys are templates already; the record's bytes 5 and 6 are compared as if neutralised.
    return std::memcmp(a.Bytes.data(), t.data(), 5) == 0 && t[5] == NeutralByte5() &&
           t[6] == NeutralByte6(a.Bytes[6]) &&
           std::memcmp(a.Bytes.data() + kSignatureSize, t.data() + kSignatureSize, t.size() - kSignatureSize) == 0;
}

template <typename Entries>
TemplateIndex TemplateIndex::BuildFrom(const Entries& entries) {
    TemplateIndex index;
    index.byTemplate_.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::optional<std::vector<std::uint8_t>> bytes = DecodeHex(entries[i].Data);
        if (!bytes || bytes->size() < kSignatureSize) continue;
        NeutralisePosition(*bytes);
        index.byTemplate_.try_emplace(std::string(bytes->begin(), bytes->end()), i);  // the first entry wins
    }
    return index;
}

TemplateIndex TemplateIndex::Build(std::span<const DatabaseEntry> entries) { return BuildFrom(entries); }

TemplateIndex TemplateIndex::Build(const EntryTable& entries) { return BuildFrom(entries); }

std::optional<std::size_t> TemplateIndex::Find(std::span<const std::uint8_t> record) const {
    if (record.size() < kSignatureSize || byTemplate_.empty()) return std::nullopt;
    const auto found = byTemplate_.find(RecordKey{record});
    if (found == byTemplate_.end()) return std::nullopt;
    return found->second;
}

}  // namespace core
