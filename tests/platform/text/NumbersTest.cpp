/*
 * Checks the text that formatPlain and formatFixed2 produce for floats. formatPlain gives the
 * fewest digits that read back as the same float and never an exponent; formatFixed2 rounds to two
 * decimals. Both write a negative zero without its sign.
 */
#include "platform/text/Numbers.h"

#include <charconv>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Format, PlainIsShortestRoundTripWithoutExponent) {
    struct Case {
        float in;
        const char* expected;
    };
    const Case cases[] = {
        {420.0f, "420"},
        {420.5f, "420.5"},
        {0.25f, "0.25"},
        {2.1f, "2.1"},
        {96.0f, "96"},
        {-3.0f, "-3"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.1f, "0.1"},
        {-0.75f, "-0.75"},
        {1e10f, "10000000000"},
        {1e-5f, "0.00001"},
        {16777216.0f, "16777216"},
        {3.3333333f, "3.3333333"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatPlain(c.in), c.expected) << c.in;
}

TEST(Format, PlainReadsBackAsTheSameFloat) {
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            123456.789f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            -7.125e-3f};
    for (float v : values) {
        const std::string text = formatPlain(v);
        float back = 0.0f;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(res.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(back, v) << text;
        // The largest float and the smallest subnormal are among the values, so even these must be
        // written out in full.
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
    }
}

TEST(Format, FixedTwoDecimals) {
    struct Case {
        float in;
        const char* expected;
    };
    // A value that rounds to zero loses its sign, so -0.001 gives "0.00". Rounding goes by the
    // stored float: 1.005f is about 1.00499999 and gives "1.00", while -12.345f is about
    // -12.3450003 and gives "-12.35".
    const Case cases[] = {
        {420.0f, "420.00"}, {96.5f, "96.50"}, {-0.5f, "-0.50"}, {0.0f, "0.00"},   {-0.0f, "0.00"},
        {-0.001f, "0.00"},  {2.1f, "2.10"},   {1.005f, "1.00"}, {0.999f, "1.00"}, {-12.345f, "-12.35"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatFixed2(c.in), c.expected) << c.in;
}

}  // namespace
}  // namespace host
