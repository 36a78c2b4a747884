// Which database entry a stash record is: the record with its position neutralised (its
// template) compared with the templates of the entries' data. Built once from the entries and
// rebuilt when they change; a lookup costs one hash of the record's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/database/entry_table.h"
#include "core/database/item_database.h"

namespace core {

class TemplateIndex {
public:
    TemplateIndex() = default;

    // Maps each template to the first entry, in list order, whose Data gives it: Data decoded as
    // hex without regard to case, then neutralised, so an entry saved with a position still
    // matches. Entries whose Data is not even-length hex, or shorter than seven bytes, are left
    // out: no record could match them.
    static TemplateIndex Build(std::span<const DatabaseEntry> entries);
    static TemplateIndex Build(const EntryTable& entries);

    // The index of the entry the record is, if any. Records shorter than seven bytes match nothing.
    std::optional<std::size_t> Find(std::span<const std::uint8_t> record) const;

    std::size_t size() const { return byTemplate_.size(); }

private:
    template <typename Entries>
    static TemplateIndex BuildFrom(const Entries& entries);

    // Keys are template bytes. Lookups hash and compare a record's own bytes as if neutralised,
    // so no template is built for them.
    struct RecordKey {
        std::span<const std::uint8_t> Bytes;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const std::string& key) const;
        std::size_t operator()(RecordKey key) const;
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const std::string& a, const std::string& b) const { return a == b; }
        bool operator()(RecordKey a, const std::string& b) const;
        bool operator()(const std::string& a, RecordKey b) const { return (*this)(b, a); }
    };
    std::unordered_map<std::string, std::size_t, Hash, Equal> byTemplate_;
};

}  // namespace core
