/*
 * Builds JSON strings and integers directly at the end of the caller's string, copying unescaped
 * text in runs, not byte by byte.
 */
#include "cli/json_text.h"

#include <charconv>

namespace cli {

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and pass
        // for control characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Flushes the run before the special byte: for a"b, i is 1, so "a" goes out, then the
        // escape, and the final append adds "b".
        out.append(text, plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(text, plainFrom, text.size() - plainFrom);
    out += '"';
}

void AppendJsonStringOrNull(std::string& out, const std::optional<std::string_view>& text) {
    if (text) {
        AppendJsonString(out, *text);
    } else {
        out += "null";
    }
}

void AppendNumber(std::string& out, std::int64_t number) {
    if (number >= 0 && number < 10) {  // a cell's coordinates, most of a listing's numbers
        out += static_cast<char>('0' + number);
        return;
    }
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end);
}

}  // namespace cli
