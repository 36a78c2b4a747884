// The item database the benchmarks use: 32,766 entries of random Chinese and ASCII fields,
// from a fixed seed so every run measures the same bytes (3.7 MB as the tool writes it).
#pragma once

#include <random>
#include <string>
#include <vector>

#include "core/database/item_database.h"

namespace bench_samples {

inline constexpr int kDatabaseEntries = 32766;

// 2 to 40 characters, each a CJK ideograph or a printable ASCII character other than "|".
inline std::string RandomField(std::mt19937& random) {
    std::uniform_int_distribution<int> length(2, 40);
    std::uniform_int_distribution<int> chinese(0x4E00, 0x9FA5);
    std::uniform_int_distribution<int> ascii(0x20, 0x7E);
    std::bernoulli_distribution isChinese(0.5);
    std::string field;
    for (int n = length(random); n > 0; --n) {
        if (isChinese(random)) {
            const int code = chinese(random);
            field += static_cast<char>(0xE0 | (code >> 12));
            field += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            field += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            const int c = ascii(random);
            field += static_cast<char>(c == '|' ? '!' : c);
        }
    }
    return field;
}

inline const std::vector<core::DatabaseEntry>& LargeDatabaseEntries() {
    static const auto entries = [] {
        std::mt19937 random(20261213);
        std::vector<core::DatabaseEntry> list;
        list.reserve(kDatabaseEntries);
        for (int i = 0; i < kDatabaseEntries; ++i) {
            list.push_back({RandomField(random), RandomField(random), RandomField(random), RandomField(random)});
        }
        return list;
    }();
    return entries;
}

inline const std::string& LargeDatabaseText() {
    static const std::string text = core::FormatDatabaseText(LargeDatabaseEntries());
    return text;
}

}  // namespace bench_samples
