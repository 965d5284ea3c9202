// The fixed-width value texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "effect/value_text.h"

namespace {

// Checks the float, integer and level formatters against exact strings of at most eight
// characters. The helper fills its buffer with '#' first, so a stray zero byte cannot pass for a
// terminator the formatter left out.
template <typename F, typename V>
std::string show(F format, V value) {
    char text[32];
    std::memset(text, '#', sizeof text);
    format(value, text);
    EXPECT_LE(std::strlen(text), 8u);
    return text;
}

TEST(ValueText, FloatToText) {
    struct Case {
        float value;
        const char* text;
    };
    // Sign and point use up places too: 12 keeps five decimals, -12.5 only four. The float nearest
    // 3.1 lies just below it, hence 3.099999.
    const Case cases[] = {
        {0.0f, "0.000000"},         {6.0f, "6.000000"},
        {-12.5f, "-12.5000"},       {1234567.0f, "1234567."},
        {-0.25f, "-0.25000"},       {0.5f, "0.500000"},
        {12.0f, "12.00000"},        {100.0f, "100.0000"},
        {-123456.0f, "-123456."},   {3.1f, "3.099999"},  // digits are truncated, never rounded
        {100000000.0f, " Huge!  "}, {-10000000.0f, " Huge!  "},
        {99999999.0f, " Huge!  "},  // the nearest float is 1e8
        {12345678.0f, "12345678"},  // integer part fills the field: no point
        {-1234567.0f, "-1234567"},  {std::nanf(""), " Huge!  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(show(floatToText, c.value), c.text);
    }
}

TEST(ValueText, IntToText) {
    // Short numbers are right-aligned to seven characters; eight digits take the whole field.
    EXPECT_EQ(show(intToText, 42), "     42");
    EXPECT_EQ(show(intToText, -7), "     -7");
    EXPECT_EQ(show(intToText, 12345678), "12345678");
    EXPECT_EQ(show(intToText, 99999999), "99999999");
    EXPECT_EQ(show(intToText, 100000000), " Huge!  ");
    EXPECT_EQ(show(intToText, -2000000000), "-2000000");
}

TEST(ValueText, LevelToText) {
    // Zero and negative levels have no logarithm and share one text.
    EXPECT_EQ(show(levelToText, 0.0f), "  -oo   ");
    EXPECT_EQ(show(levelToText, -1.0f), "  -oo   ");
    EXPECT_EQ(show(levelToText, 1.0f), "0.000000");
    // 20 * log10(0.5) is about -6.020599, cut off after eight characters.
    EXPECT_EQ(show(levelToText, 0.5f), "-6.02059");
    EXPECT_EQ(show(levelToText, 2.0f), "6.020599");
}

}  // namespace
