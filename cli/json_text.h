// The few pieces of JSON qx7-stash writes, appended straight to its output text: the records of
// a large stash go out without a document tree in between.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// text (UTF-8) as a JSON string, quotes included: '"', '\' and control characters escaped,
// every other character as it is.
void AppendJsonString(std::string& out, std::string_view text);

// A JSON string, or null when there is no text.
void AppendJsonStringOrNull(std::string& out, const std::optional<std::string_view>& text);

void AppendNumber(std::string& out, std::int64_t number);

}  // namespace cli
