#include "region/GeoAnswer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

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
