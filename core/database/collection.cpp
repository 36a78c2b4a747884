#include "core/database/collection.h"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "core/stash/stash_file.h"

namespace core {
namespace {

// The first byte of a key tells its kind, so that a Data text that happens to read as some
// template's bytes is still another item.
constexpr char kTemplateKey = 'T';
constexpr char kTextKey = 'D';

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Each byte's value as a hex digit, or -1: looked up, since a test a digit at a time mispredicts
// on every change between a figure and a letter.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> digits{};
    digits.fill(-1);
    for (int c = '0'; c <= '9'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    return digits;
}();

int HexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

// Appends the key of data to out, at most data.size() + 1 bytes. Decoded straight into out, so
// that a key costs no buffer of its own (DecodeHex's vector took half a merge's time).
void AppendKey(std::string& out, std::string_view data) {
    const std::size_t start = out.size();
    const std::size_t size = data.size() / 2;
    if (data.size() % 2 == 0 && size >= kSignatureSize) {
        out.resize(start + 1 + size);
        out[start] = kTemplateKey;
        auto* bytes = reinterpret_cast<std::uint8_t*>(out.data() + start + 1);
        int bad = 0;  // negative once any digit was not hex
        for (std::size_t i = 0; i < size; ++i) {
            const int high = HexDigit(data[2 * i]), low = HexDigit(data[2 * i + 1]);
            bad |= high | low;
            bytes[i] = static_cast<std::uint8_t>((static_cast<unsigned>(high) << 4) | static_cast<unsigned>(low));
        }
        if (bad >= 0) {
            NeutralisePosition(std::span(bytes, size));
            return;
        }
        out.resize(start);
    }
    out += kTextKey;
    out += data;
}

// A set of texts held elsewhere, open-addressed in one array: a merge asks it some 100,000
// times, and a node-based set spent a fifth of the merge walking its buckets. Never fuller than
// half, as it holds at most the count it was made for.
class ViewSet {
public:
    explicit ViewSet(std::size_t count) {
        std::size_t slots = 16;
        while (slots < 2 * count) slots *= 2;
        slots_.resize(slots);
    }

    // False when an equal text is there already; else view, which must outlive the set, is in.
    bool Insert(std::string_view view) {
        const std::size_t hash = std::hash<std::string_view>{}(view);
        Slot& slot = slots_[SlotOf(view, hash)];
        if (slot.Used) return false;
        slot = {hash, view, true};
        return true;
    }
    bool Contains(std::string_view view) const {
        return slots_[SlotOf(view, std::hash<std::string_view>{}(view))].Used;
    }

private:
    struct Slot {
        std::size_t Hash = 0;
        std::string_view View;
        bool Used = false;
    };

    // Where view is, or the free slot where it would go.
    std::size_t SlotOf(std::string_view view, std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (!slot.Used || (slot.Hash == hash && slot.View == view)) return at;
        }
    }
    std::vector<Slot> slots_;
};

// Keys held in one text reserved for all of them, so that it never moves and each key costs
// only its place in the set.
class KeySet {
public:
    // Room for count keys of Data texts dataBytes long in all.
    KeySet(std::size_t count, std::size_t dataBytes) : keys_(count) { text_.reserve(dataBytes + count); }

    // False when data's key was there already.
    bool Insert(std::string_view data) {
        const std::size_t start = text_.size();
        AppendKey(text_, data);
        if (keys_.Insert(std::string_view(text_).substr(start))) return true;
        text_.resize(start);
        return false;
    }

private:
    std::string text_;
    ViewSet keys_;
};

template <typename Entries>
std::size_t DataBytes(const Entries& entries) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) bytes += entries[i].Data.size();
    return bytes;
}

// The names already taken (views of ours and of the added entries, which never move), and for
// each name clashed with the number to try first: numbers below it are taken, and names are
// never given back, so a run of clashes on one name costs one step each.
class TakenNames {
public:
    explicit TakenNames(std::size_t count) : names_(count) {}

    // name when it is free, else the first free "name (n)".
    std::string FreeName(const std::string& name) {
        if (!names_.Contains(name)) return name;
        int& next = nextNumber_.try_emplace(name, 2).first->second;
        for (;; ++next) {
            std::string numbered = name + " (" + std::to_string(next) + ")";
            if (!names_.Contains(numbered)) return numbered;
        }
    }
    // name, which must outlive this set, is taken from now on.
    void Take(std::string_view name) { names_.Insert(name); }

private:
    ViewSet names_;
    std::unordered_map<std::string, int> nextNumber_;
};

}  // namespace

std::string EntryKey(std::string_view data) {
    std::string key;
    AppendKey(key, data);
    return key;
}

MergePlan PlanMerge(const EntryTable& ours, std::span<const DatabaseEntry> theirs) {
    KeySet keys(ours.size() + theirs.size(), DataBytes(ours) + DataBytes(theirs));
    TakenNames names(ours.size() + theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const EntryView entry = ours[i];  // cut once
        keys.Insert(entry.Data);
        names.Take(entry.Name);
    }
    MergePlan plan;
    plan.Added.reserve(theirs.size());  // never moves: names holds views of its names
    for (const DatabaseEntry& entry : theirs) {
        if (!keys.Insert(entry.Data)) {
            plan.Skipped.push_back(entry);
            continue;
        }
        plan.Added.push_back({names.FreeName(entry.Name), entry.Size, entry.Description, entry.Data});
        names.Take(plan.Added.back().Name);
    }
    return plan;
}

std::vector<std::size_t> DuplicateEntries(const EntryTable& entries) {
    KeySet keys(entries.size(), DataBytes(entries));
    std::vector<std::size_t> duplicates;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!keys.Insert(entries[i].Data)) duplicates.push_back(i);
    }
    return duplicates;
}

std::string FormatSharedEntries(std::span<const DatabaseEntry> entries) {
    return std::string(kByteOrderMark) + FormatDatabaseText(entries);
}

}  // namespace core
