/*
 * Checks the portable number writers and readers against std::to_chars and std::from_chars, which
 * serve as the reference. For writing, a value goes through portableText and standardText in the
 * same form and the two strings must be equal. For reading, a text goes through portableRead and
 * standardRead, and the value, the error code and the number of characters consumed must agree.
 * The inputs are hand-picked hard cases, powers of two, and pseudo-random values from constant
 * seeds.
 */
#include "platform/text/FloatChars.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The portable text must match the standard library's letter for letter: the same log lines and
// files come out of the browser build, where only the portable one exists.

namespace host {
namespace {

// Plain is the shortest text that reads back, in fixed or scientific notation, whichever is
// shorter; Fixed is the shortest without an exponent; Fixed2 and Fixed6 have that many decimals.
// For example 100000 is "1e+05" in Plain, because that is one character shorter than "100000".
enum class Form { Plain, Fixed, Fixed2, Fixed6 };

// The reference side. A failed conversion becomes the text "<error>", so the comparison also
// covers whether both sides fail.
template <class T>
std::string standardText(T v, Form form) {
    char buf[512];
    std::to_chars_result r{};
    switch (form) {
        case Form::Plain: r = std::to_chars(buf, buf + sizeof buf, v); break;
        case Form::Fixed: r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed); break;
        case Form::Fixed2: r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2); break;
        case Form::Fixed6: r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6); break;
    }
    // r.ptr is one past the last character written; to_chars adds no terminating zero, so the
    // string has to be built from the two pointers.
    return r.ec == std::errc() ? std::string(buf, r.ptr) : "<error>";
}

// Must mirror standardText case by case, since the two results are compared for the same form.
template <class T>
std::string portableText(T v, Form form) {
    char buf[512];
    std::to_chars_result r{};
    switch (form) {
        case Form::Plain: r = portable::toChars(buf, buf + sizeof buf, v); break;
        case Form::Fixed: r = portable::toCharsFixed(buf, buf + sizeof buf, v); break;
        // A float widens to double without any change of value, so the rounded decimals are the
        // same as for the float itself.
        case Form::Fixed2: r = portable::toCharsFixed(buf, buf + sizeof buf, static_cast<double>(v), 2); break;
        case Form::Fixed6: r = portable::toCharsFixed(buf, buf + sizeof buf, static_cast<double>(v), 6); break;
    }
    return r.ec == std::errc() ? std::string(buf, r.ptr) : "<error>";
}

// The ASSERT returns from this helper only, so a loop in the calling test carries on with the next
// value after a mismatch.
template <class T>
void expectSameText(T v) {
    // The bit pattern goes into the message because a printed decimal may not tell neighbouring
    // floats, or two NaNs, apart.
    for (Form form : {Form::Plain, Form::Fixed, Form::Fixed2, Form::Fixed6}) {
        ASSERT_EQ(portableText(v, form), standardText(v, form))
            << "form " << static_cast<int>(form) << ", bits "
            << std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(v);
    }
}

// Values where shortest digits are easy to get wrong: powers of two (lopsided rounding
// interval), subnormals, the extremes, ties at printf's precision, integers past the mantissa.
const std::vector<float>& hardFloats() {
    // Some entries are not stored as written: 16777217 is 2^24 + 1, halfway between two floats,
    // and becomes 16777216. 8388607.5 is the largest float that still has a fraction. 0.125 and
    // 0.375 are exact ties at two decimals, and rounding to even gives "0.12" and "0.38", while
    // 1.005f is really a little below 1.005 and gives "1.00".
    static const std::vector<float> values = {0.0f,
                                              -0.0f,
                                              1.0f,
                                              -1.0f,
                                              0.1f,
                                              0.2f,
                                              0.3f,
                                              1.0f / 3.0f,
                                              2.0f / 3.0f,
                                              420.0f,
                                              420.5f,
                                              2.1f,
                                              1e10f,
                                              1e-5f,
                                              1e-7f,
                                              1e15f,
                                              1e16f,
                                              1e21f,
                                              1e22f,
                                              1e30f,
                                              1e38f,
                                              16777216.0f,
                                              16777217.0f,
                                              16777218.0f,
                                              8388607.5f,
                                              100000008.0f,
                                              123456789.0f,
                                              0.125f,
                                              0.375f,
                                              2.5f,
                                              0.005f,
                                              0.015f,
                                              0.045f,
                                              1.005f,
                                              9.995f,
                                              99.995f,
                                              3.3333333f,
                                              7.038531e-26f,
                                              8.589973e9f,
                                              2.3509886e-38f,
                                              std::numeric_limits<float>::max(),
                                              std::numeric_limits<float>::lowest(),
                                              std::numeric_limits<float>::min(),
                                              std::numeric_limits<float>::denorm_min(),
                                              -std::numeric_limits<float>::denorm_min(),
                                              1.5e-44f,
                                              1e-40f,
                                              std::numeric_limits<float>::epsilon(),
                                              std::numeric_limits<float>::infinity(),
                                              -std::numeric_limits<float>::infinity(),
                                              std::numeric_limits<float>::quiet_NaN(),
                                              -std::numeric_limits<float>::quiet_NaN()};
    return values;
}

const std::vector<double>& hardDoubles() {
    // 0.1 + 0.2 needs 17 digits, 0.30000000000000004, to read back. 9007199254740993 is 2^53 + 1
    // and is stored as 2^53. 2.2250738585072014e-308 is the smallest normal double and
    // 2.2250738585072009e-308 the largest subnormal, so the pair sits on both sides of that
    // border.
    static const std::vector<double> values = {0.0,
                                               -0.0,
                                               1.0,
                                               0.1,
                                               0.2,
                                               0.3,
                                               0.1 + 0.2,
                                               1.0 / 3.0,
                                               12.0,
                                               12.345,
                                               0.001,
                                               1e21,
                                               1e22,
                                               1e23,
                                               5e-324,
                                               2.2250738585072014e-308,
                                               2.2250738585072009e-308,
                                               1.7976931348623157e308,
                                               9007199254740992.0,
                                               9007199254740993.0,
                                               123456789012345680.0,
                                               1e15,
                                               1e16,
                                               1e-7,
                                               0.125,
                                               2.5,
                                               1.005,
                                               4.35,
                                               0.0001,
                                               1e100,
                                               1e-100,
                                               5e-310,
                                               299792458.0,
                                               2.718281828459045,
                                               3.141592653589793,
                                               std::numeric_limits<double>::epsilon(),
                                               std::numeric_limits<double>::infinity(),
                                               std::numeric_limits<double>::quiet_NaN()};
    return values;
}

TEST(PortableToChars, HardFloatsMatchTheStandardLibrary) {
    for (float v : hardFloats()) expectSameText(v);
}

// At a power of two the values below lie twice as close as those above, so the nearest digits
// at a precision may miss while the next ones up still read back.
TEST(PortableToChars, PowersOfTwoMatchTheStandardLibrary) {
    // 2^-149 is the smallest subnormal float and 2^127 the largest power of two a float holds, so
    // no float power of two is left out.
    for (int e = -149; e <= 127; ++e) expectSameText(std::ldexp(1.0f, e));
    // The same full range for double, from the smallest subnormal 2^-1074 up to 2^1023, in the
    // Plain form only, which stays short at any exponent.
    for (int e = -1074; e <= 1023; ++e) {
        const double v = std::ldexp(1.0, e);
        ASSERT_EQ(portableText(v, Form::Plain), standardText(v, Form::Plain)) << e;
    }
}

TEST(PortableToChars, HardDoublesMatchTheStandardLibrary) {
    for (double v : hardDoubles()) {
        // Fixed shortest text of huge or tiny doubles runs past any buffer the project uses.
        const bool fixedFits = v == 0 || !std::isfinite(v) || (std::fabs(v) < 1e60 && std::fabs(v) > 1e-60);
        ASSERT_EQ(portableText(v, Form::Plain), standardText(v, Form::Plain)) << v;
        // Zero, infinities and NaN pass the filter because their text is short; zero needs its own
        // test since it is not above 1e-60. Values such as 1e100 and 5e-324 are compared in the
        // Plain form only.
        if (fixedFits) {
            ASSERT_EQ(portableText(v, Form::Fixed), standardText(v, Form::Fixed)) << v;
            ASSERT_EQ(portableText(v, Form::Fixed2), standardText(v, Form::Fixed2)) << v;
        }
    }
}

// Random bit patterns cover every exponent; values of the size the game writes (positions,
// times, scales) cover the digit counts it meets most.
TEST(PortableToChars, RandomFloatsMatchTheStandardLibrary) {
    // The constant seed makes a failing value come up again on the next run.
    std::mt19937 random(20261226);
    // The default range is the whole of std::uint32_t, so each bit pattern can occur. One in 256
    // has the all-ones exponent, which puts roughly 78 infinities or NaNs among the 20000 draws.
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_real_distribution<float> everyday(-10000.0f, 10000.0f);
    for (int i = 0; i < 20000; ++i) {
        expectSameText(std::bit_cast<float>(bits(random)));
        expectSameText(everyday(random));
    }
}

TEST(PortableToChars, RandomDoublesMatchTheStandardLibrary) {
    std::mt19937_64 random(20261226);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_real_distribution<double> everyday(-1000.0, 1000.0);
    for (int i = 0; i < 20000; ++i) {
        const double any = std::bit_cast<double>(bits(random));
        // Only the Plain form here: a random exponent is mostly far outside the range where fixed
        // text stays short. The values between -1000 and 1000 go through all four forms.
        ASSERT_EQ(portableText(any, Form::Plain), standardText(any, Form::Plain)) << any;
        expectSameText(everyday(random));
        // Milliseconds, as the run summary writes its game time.
        const double ms = std::round(everyday(random) * 1000.0) / 1000.0;
        // Rounding to thousandths, as 12.3456 to 12.346, gives doubles whose shortest text is only
        // a few digits long, while a random double mostly needs 15 to 17.
        ASSERT_EQ(portableText(ms, Form::Plain), standardText(ms, Form::Plain)) << ms;
    }
}

// On a full buffer the error is value_too_large and ptr is the end of the buffer, as std::to_chars
// has it.
TEST(PortableToChars, ShortBufferIsTooLarge) {
    char buf[4];
    // The texts would be "123.45", "10000000000" and "12.50". The last one is a single character
    // too long for the 4 bytes, which catches a bound that is off by one.
    for (const auto r : {portable::toChars(buf, buf + 4, 123.45f), portable::toCharsFixed(buf, buf + 4, 1e10f),
                         portable::toCharsFixed(buf, buf + 4, 12.5, 2)}) {
        EXPECT_EQ(r.ec, std::errc::value_too_large);
        EXPECT_EQ(r.ptr, buf + 4);
    }
    // Exactly the room needed, with none for a terminating zero.
    const auto exact = portable::toCharsFixed(buf, buf + 4, 2.5, 2);
    ASSERT_EQ(exact.ec, std::errc());
    EXPECT_EQ(std::string(buf, exact.ptr), "2.50");
}

// What a read gives back, in a form that two readers can be compared by. The end pointer is kept
// as an offset from the start of the text.
template <class T>
struct ReadResult {
    T value;
    std::errc ec;
    std::ptrdiff_t consumed;
    bool operator==(const ReadResult& o) const {
        // NaN never equals itself, so two NaNs count as the same whatever their sign or payload.
        // Other values are compared by their bytes, because == would take -0 for 0.
        const bool same = std::isnan(value) ? std::isnan(o.value) : std::memcmp(&value, &o.value, sizeof value) == 0;
        return same && ec == o.ec && consumed == o.consumed;
    }
};

template <class T>
ReadResult<T> standardRead(const std::string& text) {
    T v = T(-7);  // untouched on failure
    // from_chars leaves v alone both for text that is no number and for a value out of range, so
    // -7 in the result means nothing was stored. None of the texts in the list reads as -7.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return {v, r.ec, r.ptr - text.data()};
}

template <class T>
ReadResult<T> portableRead(const std::string& text) {
    // Must be the same starting value as in standardRead, or failed reads would compare as
    // different.
    T v = T(-7);
    const auto r = portable::fromChars(text.data(), text.data() + text.size(), v);
    return {v, r.ec, r.ptr - text.data()};
}

TEST(PortableFromChars, TextsReadAsTheStandardLibraryReadsThem) {
    // Many texts are read only in part: "1e" gives 1 after one character, "0x10" gives 0 after
    // one, "infinit" stops after "inf". A leading plus or space is refused. 3.4028235e38 rounds to
    // the largest float, while 3.4028236e38 lies past the halfway point to 2^128 and overflows.
    // The text starting 1.0000000596 is 1 + 2^-24, halfway between two floats, plus a last digit
    // that decides for the upper one; cutting digits or rounding through double first would give
    // 1.
    const char* texts[] = {
        "0",
        "-0",
        "1",
        "1.",
        ".5",
        "-.5",
        "00.5",
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "1e",
        "1e+",
        "-.5e",
        "+1",
        " 1",
        "",
        "-",
        ".",
        "e5",
        "0x10",
        "inf",
        "-inf",
        "INF",
        "infinity",
        "Infinity",
        "infinit",
        "nan",
        "-nan",
        "NaN",
        "nan(abc)",
        "nan(",
        "nan(a b)",
        "1e-40",
        "1e-45",
        "1e-46",
        "1e-50",
        "1e39",
        "3.4028235e38",
        "3.4028236e38",
        "3.40282357e38",
        "1e-400",
        "1e309",
        "0.0000000000e99999",
        "1,5",
        "12abc",
        "4.35",
        "0.1",
        "123456789012345678901234567890",
        "0.000000000000000000000000000000000000000000001401298464324817",
        "1.00000005960464477539062500000000000000000000000000000001",
        "2.2250738585072011e-308",
        "7.038531e-26",
        "1.5e-44",
        "-1e-50",
    };
    // Each text is read as both types because their limits differ: 1e39 overflows a float but is
    // an ordinary double, and 1e-50 vanishes only as a float.
    for (const char* t : texts) {
        EXPECT_EQ(portableRead<float>(t), standardRead<float>(t)) << '"' << t << '"';
        EXPECT_EQ(portableRead<double>(t), standardRead<double>(t)) << '"' << t << '"';
    }
    // A long run of digits takes the path without the stack buffer.
    const std::string longText = "0." + std::string(300, '3');
    // All 302 characters have to be consumed, not just those that affect the value.
    EXPECT_EQ(portableRead<double>(longText), standardRead<double>(longText));
}

TEST(PortableFromChars, WrittenTextReadsBackAsTheSameValue) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        const float v = std::bit_cast<float>(bits(random));
        // Infinities and NaN are left to the list of texts above.
        if (!std::isfinite(v)) continue;
        const std::string text = standardText(v, Form::Plain);
        // The standard library guarantees that its shortest text reads back as the same float, so
        // agreeing with its reader means getting v back.
        EXPECT_EQ(portableRead<float>(text), standardRead<float>(text)) << text;
    }
}

}  // namespace
}  // namespace host
