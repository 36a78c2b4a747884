// The pieces of JSON and text qx7-stash appends to its output.
#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The string starts as "x=", so code that cleared or overwrote it would fail. LLONG_MIN is listed
// because its magnitude has no positive 64-bit counterpart: negating it before writing digits
// would overflow.
TEST(AppendNumber, WritesDecimalDigitsAfterWhatIsThere) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {9, "9"},
        {10, "10"},
        {-1, "-1"},
        {-10, "-10"},
        {32767, "32767"},
        {LLONG_MAX, "9223372036854775807"},
        {LLONG_MIN, "-9223372036854775808"},
    };
    for (const auto& [number, text] : cases) {
        std::string out = "x=";
        cli::AppendNumber(out, number);
        EXPECT_EQ(out, std::string("x=") + text) << number;
    }
}

TEST(AppendJsonString, EscapesQuotesBackslashesAndControlCharactersOnly) {
    // The explicit length 7 keeps the embedded NUL, where a plain literal would end at "nul". 0x7F
    // passes through unescaped.
    const std::pair<std::string, const char*> cases[] = {
        {"", R"("")"},
        {"盾牌", R"("盾牌")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\n\r\t", R"("\n\r\t")"},
        {std::string("\x01\x1F", 2) + "\x7F", "\"\\u0001\\u001f\x7F\""},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
    };
    for (const auto& [text, json] : cases) {
        std::string out;
        cli::AppendJsonString(out, text);
        EXPECT_EQ(out, json);
    }
    // An absent value gives a bare null without quotes, unlike the empty string, which gives two
    // quotes.
    std::string none;
    cli::AppendJsonStringOrNull(none, std::nullopt);
    EXPECT_EQ(none, "null");
}

}  // namespace
