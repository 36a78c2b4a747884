#include "core/compare/stash_compare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

namespace core {
namespace {

constexpr std::size_t kUnpaired = std::numeric_limits<std::size_t>::max();

// The bits of bytes 5 and 6 that DecodePosition reads the cell from.
constexpr unsigned kCellBits5 = 0xFC;
constexpr unsigned kCellBits6 = 0x07;

enum class Round : std::uint8_t { Equal, Moved, Changed };

// For each record of a (side 0) and of b (side 1), the record of the other stash it is paired
// with, and for a the round that paired it.
struct Pairing {
    std::array<std::vector<std::size_t>, 2> With;
    std::vector<Round> By;

    Pairing(std::size_t a, std::size_t b)
        : With{std::vector<std::size_t>(a, kUnpaired), std::vector<std::size_t>(b, kUnpaired)}, By(a) {}

    bool Unpaired(int side, std::size_t record) const { return With[side][record] == kUnpaired; }
    std::size_t CountUnpaired(int side) const { return static_cast<std::size_t>(std::ranges::count(With[side], kUnpaired)); }
};

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Pairs each unpaired record of a, in index order, with the unpaired record of b of the lowest
// index whose key is equal. keyOf(side, record) gives an unpaired record's key, or nothing
// when this round leaves it out.
template <typename Key, typename KeyOf>
void PairByKey(Pairing& pairing, Round round, KeyOf keyOf) {
    const std::size_t waiting = pairing.CountUnpaired(1);
    if (waiting == 0 || pairing.CountUnpaired(0) == 0) return;
    // The keys of b's unpaired records in an open-addressed table, half full at most (one
    // buffer: a table of nodes cost twice the time). A slot holds a record of its key to compare
    // keys with and the lowest one still unpaired; each record links to the next of its key.
    struct Slot {
        std::size_t Hash = 0;
        std::size_t Sample = kUnpaired;
        std::size_t Lowest = kUnpaired;
    };
    const std::size_t mask = std::bit_ceil(2 * waiting) - 1;
    std::vector<Slot> slots(mask + 1);
    const auto slotOf = [&](const Key& key, std::size_t hash) -> Slot& {
        for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
            Slot& slot = slots[s];
            if (slot.Sample == kUnpaired || (slot.Hash == hash && *keyOf(1, slot.Sample) == key)) return slot;
        }
    };
    std::vector<std::size_t> next(pairing.With[1].size(), kUnpaired);
    for (std::size_t j = next.size(); j-- > 0;) {
        if (!pairing.Unpaired(1, j)) continue;
        const std::optional<Key> key = keyOf(1, j);
        if (!key) continue;
        const std::size_t hash = std::hash<Key>{}(*key);
        Slot& slot = slotOf(*key, hash);
        if (slot.Sample == kUnpaired) slot = {hash, j, kUnpaired};
        next[j] = slot.Lowest;
        slot.Lowest = j;
    }
    for (std::size_t i = 0; i < pairing.With[0].size(); ++i) {
        if (!pairing.Unpaired(0, i)) continue;
        const std::optional<Key> key = keyOf(0, i);
        if (!key) continue;
        Slot& slot = slotOf(*key, std::hash<Key>{}(*key));
        const std::size_t j = slot.Lowest;
        if (j == kUnpaired) continue;
        slot.Lowest = next[j];
        pairing.With[0][i] = j;
        pairing.With[1][j] = i;
        pairing.By[i] = round;
    }
}

// The unpaired records of one stash that hold a cell of their own, copied into one text with
// the bits of their cell cleared: two records are then equal exactly when their bytes are
// equal but for the cell.
class WithoutCells {
public:
    WithoutCells(const ScannedStash& stash, const Pairing& pairing, int side)
        : at_(stash.Items.size(), kUnpaired), items_(stash.Items) {
        std::size_t size = 0;
        for (std::size_t r = 0; r < items_.size(); ++r) {
            if (Holds(pairing, side, r)) size += items_[r].Size;
        }
        text_.reserve(size);
        for (std::size_t r = 0; r < items_.size(); ++r) {
            if (!Holds(pairing, side, r)) continue;
            at_[r] = text_.size();
            text_ += AsText(ItemBytes(stash.Bytes, items_[r]));
            text_[at_[r] + 5] = static_cast<char>(static_cast<unsigned char>(text_[at_[r] + 5]) & ~kCellBits5);
            text_[at_[r] + 6] = static_cast<char>(static_cast<unsigned char>(text_[at_[r] + 6]) & ~kCellBits6);
        }
    }

    std::optional<std::string_view> Of(std::size_t record) const {
        if (at_[record] == kUnpaired) return std::nullopt;
        return std::string_view(text_).substr(at_[record], items_[record].Size);
    }

private:
    bool Holds(const Pairing& pairing, int side, std::size_t record) const {
        return pairing.Unpaired(side, record) && items_[record].Size >= kSignatureSize;
    }

    std::string text_;
    std::vector<std::size_t> at_;  // where each record's copy starts in text_
    std::span<const StashItem> items_;
};

}  // namespace

bool StashDifference::Same() const { return Added.empty() && Removed.empty() && Moved.empty() && Changed.empty(); }

StashDifference CompareStashes(const ScannedStash& a, const ScannedStash& b, const TemplateIndex& index,
                               const EntryTable& entries) {
    const std::array<const ScannedStash*, 2> stashes = {&a, &b};
    const auto bytesOf = [&](int side, std::size_t record) {
        return ItemBytes(stashes[side]->Bytes, stashes[side]->Items[record]);
    };
    Pairing pairing(a.Items.size(), b.Items.size());

    PairByKey<std::string_view>(pairing, Round::Equal,
                                [&](int side, std::size_t r) { return std::optional(AsText(bytesOf(side, r))); });
    {
        const std::array<WithoutCells, 2> cellFree = {WithoutCells(a, pairing, 0), WithoutCells(b, pairing, 1)};
        PairByKey<std::string_view>(pairing, Round::Moved, [&](int side, std::size_t r) { return cellFree[side].Of(r); });
    }
    PairByKey<std::size_t>(pairing, Round::Changed, [&](int side, std::size_t r) { return index.Find(bytesOf(side, r)); });

    const auto describe = [&](int side, std::size_t record) {
        const StashItem& item = stashes[side]->Items[record];
        ComparedRecord described{record, item.X, item.Y, {}};
        if (const std::optional<std::size_t> entry = index.Find(bytesOf(side, record))) {
            described.Name = entries[*entry].Name;
        }
        return described;
    };
    StashDifference difference;
    for (std::size_t i = 0; i < a.Items.size(); ++i) {
        const std::size_t j = pairing.With[0][i];
        if (j == kUnpaired) {
            difference.Removed.push_back(describe(0, i));
        } else if (pairing.By[i] == Round::Moved) {
            difference.Moved.push_back({describe(0, i), describe(1, j)});
        } else if (pairing.By[i] == Round::Changed) {
            difference.Changed.push_back({describe(0, i), describe(1, j)});
        }
    }
    for (std::size_t j = 0; j < b.Items.size(); ++j) {
        if (pairing.Unpaired(1, j)) difference.Added.push_back(describe(1, j));
    }
    return difference;
}

}  // namespace core
