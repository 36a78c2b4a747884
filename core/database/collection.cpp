#include "core/database/collection.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/stash/stash_file.h"

namespace core {
namespace {

// The first byte of a key tells its kind, so that a Data text that happens to read as some
// template's bytes is still another item.
constexpr char kTemplateKey = 'T';
constexpr char kTextKey = 'D';

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The names already taken, and for each name clashed with the number to try first: numbers
// below it are taken, and names are never given back, so a run of clashes on one name costs
// one step each instead of a walk over all the numbers before.
class TakenNames {
public:
    explicit TakenNames(const EntryTable& ours) {
        names_.reserve(ours.size());
        for (std::size_t i = 0; i < ours.size(); ++i) names_.emplace(ours[i].Name);
    }

    // name when it is free, else the first free "name (n)"; taken from now on.
    std::string Take(const std::string& name) {
        if (names_.insert(name).second) return name;
        int& next = nextNumber_.try_emplace(name, 2).first->second;
        for (;; ++next) {
            std::string numbered = name + " (" + std::to_string(next) + ")";
            if (names_.insert(numbered).second) {
                ++next;
                return numbered;
            }
        }
    }

private:
    std::unordered_set<std::string> names_;
    std::unordered_map<std::string, int> nextNumber_;
};

}  // namespace

std::string EntryKey(std::string_view data) {
    std::optional<std::vector<std::uint8_t>> bytes = DecodeHex(data);
    if (!bytes || bytes->size() < kSignatureSize) return kTextKey + std::string(data);
    NeutralisePosition(*bytes);
    std::string key(1, kTemplateKey);
    key.append(bytes->begin(), bytes->end());
    return key;
}

MergePlan PlanMerge(const EntryTable& ours, std::span<const DatabaseEntry> theirs) {
    std::unordered_set<std::string> keys;
    keys.reserve(ours.size() + theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) keys.insert(EntryKey(ours[i].Data));
    TakenNames names(ours);
    MergePlan plan;
    for (const DatabaseEntry& entry : theirs) {
        if (!keys.insert(EntryKey(entry.Data)).second) {
            plan.Skipped.push_back(entry);
            continue;
        }
        DatabaseEntry added = entry;
        added.Name = names.Take(entry.Name);
        plan.Added.push_back(std::move(added));
    }
    return plan;
}

std::vector<std::size_t> DuplicateEntries(const EntryTable& entries) {
    std::unordered_set<std::string> keys;
    keys.reserve(entries.size());
    std::vector<std::size_t> duplicates;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!keys.insert(EntryKey(entries[i].Data)).second) duplicates.push_back(i);
    }
    return duplicates;
}

std::string FormatSharedEntries(std::span<const DatabaseEntry> entries) {
    return std::string(kByteOrderMark) + FormatDatabaseText(entries);
}

}  // namespace core
