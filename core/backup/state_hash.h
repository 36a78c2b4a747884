// What tells two states of a stash apart in its history: a hash of the file's bytes, written
// "xxh3:" and the 32 hex digits of XXH3-128 (quick; nothing here has to resist an attacker).
// Histories written before carry SHA-1 ("sha1:" and 40 hex digits); such a state is still
// recognised, by SHA-1 computed only when one is met, and takes the new form once its bytes
// are hashed again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core::backup {

// The hash a new history entry gets.
std::string StateHash(std::span<const std::uint8_t> bytes);

// True for a recorded hash of either form.
bool IsStateHash(std::string_view recorded);

// True for a recorded hash of the form StateHash writes.
bool IsCurrentForm(std::string_view recorded);

// The recorded form of a bare SHA-1 hex digest, as the first histories wrote it.
std::string FromBareSha1(std::string_view hex);

// The hashes of one run of bytes, each computed at most once and only when asked for, so that
// the bytes are hashed once however often they are compared. Holds a view of the bytes, which
// must outlive it.
class StateHasher {
public:
    StateHasher() = default;
    explicit StateHasher(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // With StateHash(bytes) found before (empty: not at hand).
    StateHasher(std::span<const std::uint8_t> bytes, std::string hash) : bytes_(bytes), hash_(std::move(hash)) {}

    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    // StateHash(Bytes()).
    const std::string& Hash() const;
    // True when recorded, a hash of either form, is the hash of these bytes.
    bool Names(std::string_view recorded) const;

private:
    std::span<const std::uint8_t> bytes_;
    mutable std::string hash_;
    mutable std::string sha1_;
};

}  // namespace core::backup
