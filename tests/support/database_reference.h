// The database text read the plain way, a line and a field at a time with find: what the
// parser, which looks at many bytes at once, must give for any text.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "core/database/item_database.h"

namespace testing_support {

inline core::DatabaseDocument ReferenceDatabaseDocument(std::string_view text) {
    core::DatabaseDocument document;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n", start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (std::ranges::count(line, '|') == 3) {
            const std::size_t first = line.find('|');
            const std::size_t second = line.find('|', first + 1);
            const std::size_t third = line.find('|', second + 1);
            document.Entries.push_back({std::string(line.substr(0, first)), std::string(line.substr(first + 1, second - first - 1)),
                                        std::string(line.substr(second + 1, third - second - 1)),
                                        std::string(line.substr(third + 1))});
        } else if (!line.empty()) {
            document.SkippedLines.emplace_back(line);
        }
        if (end == std::string_view::npos) return document;
        start = end + 2;
    }
}

}  // namespace testing_support
