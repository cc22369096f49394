/*
 * Pins down which texts parseInvariantFloat takes as a number, and with which value. One table
 * lists accepted texts with the exact float expected, the other lists texts for which no value may
 * come back. Surrounding white space, one sign on either side, parentheses for a negative number,
 * commas in the integer part, an exponent and one currency sign (U+00A4, bytes C2 A4) are
 * accepted.
 */
#include "platform/text/InvariantFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

std::string show(std::optional<float> v) { return v ? std::to_string(*v) : "none"; }

TEST(InvariantFloatTest, AcceptsTheInvariantNumberForms) {
    struct Case {
        const char* text;
        float value;
    };
    // A literal is split after "\xA4" where a digit follows, because the hex escape would
    // otherwise swallow the digit. 1e-60 is too small for a float and becomes 0, whereas 1e39 is
    // refused in the next test.
    const Case cases[] = {
        {"13.4", 13.4f},
        {"-13.4", -13.4f},
        {"+2", 2.0f},
        {"  \t52.5\r\n ", 52.5f},
        {"2-", -2.0f},
        {"2+", 2.0f},
        {"(2.5)", -2.5f},
        {"(2.5 )", -2.5f},
        {"1,234.5", 1234.5f},
        {"1,,2,3", 123.0f},
        {"1,", 1.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1e3", 1000.0f},
        {"1.5E-2", 0.015f},
        {"2e+1", 20.0f},
        {"000.000", 0.0f},
        {"\xC2\xA4"
         "5",
         5.0f},
        {"5\xC2\xA4", 5.0f},
        {"-\xC2\xA4 5", -5.0f},
        {"\xC2\xA4 -5", -5.0f},
        {"(\xC2\xA4"
         "5)",
         -5.0f},
        {"5 -", -5.0f},
        {"1e-60", 0.0f},
        {"340282346638528859811704183484516925440", 3.4028234663852886e38f},
        // More digits than a float holds still round correctly.
        {"0.1000000000000000000000000000000000000000000000000000000000000001", 0.1f},
    };
    for (const Case& c : cases) {
        const std::optional<float> v = parseInvariantFloat(c.text);
        ASSERT_TRUE(v.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
    }
}

TEST(InvariantFloatTest, RefusesEverythingElse) {
    // Several entries differ from an accepted one in a single point: "(2.5 )" is a number but "(
    // 2.5)" is not, and "1," is but "1.5," is not.
    const char* const cases[] = {
        "",
        " ",
        "-",
        ".",
        "e5",
        ",1",
        "1.2.3",
        "1e",
        "1e+",
        "1 2",
        "- 1",
        "--1",
        "-1-",
        "(1",
        "1)",
        "(-1)",
        "-(1)",
        "(1)-",
        "1,000.5,0",
        "1.5,",
        "0x10",
        "1f",
        "east",
        "Infinity",
        "-Infinity",
        "NaN",
        "1e39",
        "1e9999",
        "\xC2\xA4\xC2\xA4"
        "1",
        "1\xC2\xA4\xC2\xA4",
        "\xC2"
        "1",
        "\xA4"
        "1",
        "( 2.5)",
        "99999999999999999999999999999999999999999",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(parseInvariantFloat(text).has_value())
            << '"' << text << "\" gave " << show(parseInvariantFloat(text));
    }
    // The explicit length keeps the NUL in the view; a plain literal would end before it and read
    // as 1.
    EXPECT_FALSE(parseInvariantFloat(std::string_view("1\0", 2)).has_value()) << "an embedded NUL is not white space";
}

}  // namespace
