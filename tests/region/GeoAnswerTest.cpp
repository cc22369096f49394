#include "region/GeoAnswer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "region/InvariantFloat.h"

namespace {

std::string show(std::optional<float> v) { return v ? std::to_string(*v) : "none"; }

TEST(InvariantFloatTest, AcceptsTheInvariantNumberForms) {
    struct Case {
        const char* text;
        float value;
    };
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
    EXPECT_FALSE(parseInvariantFloat(std::string_view("1\0", 2)).has_value()) << "an embedded NUL is not white space";
}

TEST(GeoAnswerTest, ReadsValuesAtTheirOffsets) {
    const GeoAnswer a = parseGeoAnswer(R"({"countryCode":"DE","longitude":"13.4","latitude":"52.5",})");
    EXPECT_EQ(a.countryCode, "DE");
    EXPECT_EQ(a.longitude, 13.4f);
    EXPECT_EQ(a.latitude, 52.5f);

    // Keys match at the end of longer keys; the first occurrence counts.
    const GeoAnswer b = parseGeoAnswer(
        R"({"x_countryCode":"FR","x_latitude":"1","x_longitude":"2","countryCode":"DE","latitude":"3",)");
    EXPECT_EQ(b.countryCode, "FR");
    EXPECT_EQ(b.latitude, 1.0f);
    EXPECT_EQ(b.longitude, 2.0f);

    // The value ends before the character that precedes the comma, whatever that is.
    EXPECT_EQ(parseGeoAnswer(R"("longitude":"12.5x,)").longitude, 12.5f);
    EXPECT_EQ(parseGeoAnswer(R"("longitude":"12.55,)").longitude, 12.5f);
    EXPECT_EQ(parseGeoAnswer(R"("latitude":"-1",)").latitude, -1.0f);
}

TEST(GeoAnswerTest, NeverReadsOutsideTheText) {
    // Every prefix of a good answer: members appear only once their whole value is there.
    const std::string full = R"({"countryCode":"DE","longitude":"13.4","latitude":"52.5",})";
    for (std::size_t n = 0; n <= full.size(); ++n) {
        // A copy of exactly n bytes, so a read past it is a sanitizer error.
        const std::string prefix = full.substr(0, n);
        const GeoAnswer a = parseGeoAnswer(prefix);
        const std::size_t code = full.find("DE") + 3;  // with its closing quote
        const std::size_t lngEnd = full.find(',', full.find("longitude")) + 1;
        const std::size_t latEnd = full.find(',', full.find("latitude")) + 1;
        EXPECT_EQ(a.countryCode.has_value(), n >= code) << n;
        EXPECT_EQ(a.longitude.has_value(), n >= lngEnd) << n;
        EXPECT_EQ(a.latitude.has_value(), n >= latEnd) << n;
    }
}

TEST(GeoAnswerTest, CodeMustBeTwoAsciiLetters) {
    struct Case {
        const char* text;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {R"("countryCode":"DE")", "DE"},
        {R"("countryCode":"de")", "DE"},
        {R"("countryCode":"uK")", "UK"},
        {R"("countryCode":"",")", std::nullopt},
        {R"("countryCode":"..")", std::nullopt},
        {R"("countryCode":"/x")", std::nullopt},
        {R"("countryCode":"D1")", std::nullopt},
        {R"("countryCode":"D )", std::nullopt},
        {"\"countryCode\":\"\xC3\x9C\"", std::nullopt},
        {"\"countryCode\":\"D\n\"", std::nullopt},
        {R"("countryCode":"D)", std::nullopt},
        {R"("countryCode")", std::nullopt},
        // Longer values are no code, not their first two letters.
        {R"("countryCode":"Germany",)", std::nullopt},
        {R"("countryCode":"AUT",)", std::nullopt},
        {R"("countryCode":"DE)", std::nullopt},
    };
    for (const Case& c : cases) { EXPECT_EQ(parseGeoAnswer(c.text).countryCode, c.code) << c.text; }
}

}  // namespace
