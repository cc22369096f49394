/*
 * Pins the content and order of the built-in country table and the rules for finding a row in it.
 * The fixture builds the table afresh for each test; its row() helper turns a code into an index
 * with countryIdIn and then into a row, so the tests on names, coordinates and languages also
 * depend on exact lookup. Other tests check the sort order, the totals per continent and per
 * number of languages, lookup in a small hand-made table, and what CountryInfo's constructors
 * store.
 */
#include "region/CountryTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

class CountryTableTest : public ::testing::Test {
protected:
    // A missing code records a failure and then yields row 0, so that callers still get a valid
    // reference; ASSERT_GE cannot be used because it needs a function returning void. The
    // reference lives as long as table_, that is, to the end of the test.
    const CountryInfo& row(std::string_view cc) const {
        const std::int32_t id = countryIdIn(table_, cc);
        EXPECT_GE(id, 0) << "no row for " << cc;
        return table_.at(static_cast<std::size_t>(id < 0 ? 0 : id));
    }

    const std::vector<CountryInfo> table_ = defaultCountryTable();
};

TEST_F(CountryTableTest, HasSortedUniqueCodesWithUndeterminedLast) {
    // Stops the test on a wrong size, since rows 250 and 251 are read by index below.
    ASSERT_EQ(table_.size(), 252u);
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const std::string& code = table_[i].countryCode;
        ASSERT_EQ(code.size(), 2u) << "row " << i;
        EXPECT_TRUE(code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z') << code;
    }
    // Strictly ascending rows 0..250 also proves those codes are unique.
    for (std::size_t i = 1; i < 251; ++i) {
        // The last row is left out because XX sorts before ZW and would break the order.
        EXPECT_LT(table_[i - 1].countryCode, table_[i].countryCode) << "rows " << i - 1 << " and " << i;
    }
    EXPECT_EQ(table_.front().countryCode, "AD");
    EXPECT_EQ(table_[250].countryCode, "ZW");
    EXPECT_EQ(table_[251].countryCode, "XX");
    EXPECT_EQ(table_[251].countryName, "Unknown");
    EXPECT_EQ(table_[251].continentName, "Unknown");
    EXPECT_EQ(countryIdIn(table_, "XX"), 251) << "XX must appear only once, at the end";
}

TEST_F(CountryTableTest, LooksUpCodesByExactMatch) {
    struct Case {
        std::string_view code;
        std::int32_t id;
    };
    // DEU and D show that neither a longer code nor a prefix matches DE.
    constexpr std::array cases{
        Case{"AD", 0},
        Case{"DE", 57},
        Case{"GB", 77},
        Case{"US", 233},
        Case{"ZW", 250},
        Case{"XX", 251},
        // Case-sensitive, "UK" is not a code of the table, no row has an empty code.
        Case{"de", -1},
        Case{"UK", -1},
        Case{"", -1},
        Case{"DEU", -1},
        Case{"D", -1},
    };
    for (const Case& c : cases) { EXPECT_EQ(countryIdIn(table_, c.code), c.id) << "code \"" << c.code << "\""; }
}

TEST(CountryIdIn, ReturnsFirstMatchingRowOfAnyTable) {
    // BB stands before AA and occurs twice, so the lookup cannot rely on sorted or unique rows; it
    // has to return 0, the first BB, and not 2.
    const std::vector<CountryInfo> rows{
        {"BB", "First", "Europe"},
        {"AA", "Second", "Asia"},
        {"BB", "Duplicate", "Africa"},
    };
    EXPECT_EQ(countryIdIn(rows, "BB"), 0);
    EXPECT_EQ(countryIdIn(rows, "AA"), 1);
    EXPECT_EQ(countryIdIn(rows, "CC"), -1);
    EXPECT_EQ(countryIdIn({}, "AA"), -1);
}

TEST_F(CountryTableTest, ContinentRowCounts) {
    std::map<std::string, int> counts;
    for (const CountryInfo& info : table_) { ++counts[info.continentName]; }
    // The counts add up to 252, the size of the table: 58 + 5 + 52 + 53 + 42 + 27 + 14 + 1. The
    // maps are compared whole, so a misspelt continent fails as an extra key.
    const std::map<std::string, int> expected{
        {"Africa", 58},        {"Antarctica", 5}, {"Asia", 52},          {"Europe", 53},
        {"North America", 42}, {"Oceania", 27},   {"South America", 14}, {"Unknown", 1},
    };
    EXPECT_EQ(counts, expected);
}

TEST_F(CountryTableTest, LanguageTagCountDistribution) {
    int one = 0, two = 0, three = 0, four = 0, more = 0;
    for (const CountryInfo& info : table_) {
        const std::size_t n = info.languages.size();
        EXPECT_GE(n, 1u) << info.countryCode;
        EXPECT_LE(n, 26u) << info.countryCode;
        // A row without a language still holds one empty tag, as AQ does, and so counts under one;
        // more covers 5 to 26 tags. The five totals, 74 + 71 + 42 + 32 + 33, again give 252.
        if (n == 1)
            ++one;
        else if (n == 2)
            ++two;
        else if (n == 3)
            ++three;
        else if (n == 4)
            ++four;
        else
            ++more;
    }
    EXPECT_EQ(one, 74);
    EXPECT_EQ(two, 71);
    EXPECT_EQ(three, 42);
    EXPECT_EQ(four, 32);
    EXPECT_EQ(more, 33);
}

TEST_F(CountryTableTest, NamesCoordinatesAndContinentsOfTellingRows) {
    // Longitude comes before latitude, as in CountryInfo's constructor: Antarctica is 0, -90.
    struct Case {
        std::string_view code;
        std::string_view name;
        std::string_view continent;
        float lng;
        float lat;
    };
    const std::array cases{
        Case{"ST", "São Tomé and Príncipe", "Africa", 31.6f, 4.85f},
        Case{"SS", "South Sudan", "Africa", 31.6f, 4.85f},
        Case{"AX", "Åland", "Europe", 0.0f, 0.0f},
        Case{"RE", "Réunion", "Africa", 55.6f, -21.1f},
        Case{"SH", "Saint Helena Ascencion And Tristan Da Cunha", "Africa", -5.7f, -15.9333f},
        Case{"CC", "Cocos [Keeling] Islands", "Asia", 96.8333f, -12.5f},
        Case{"MM", "Myanmar [Burma]", "Asia", 98.0f, 22.0f},
        Case{"BL", "Saint Barthelemy", "North America", 17.9f, -62.8257f},
        Case{"MF", "Saint Martin", "North America", -63.05f, 18.016666f},
        Case{"SX", "Sint Maarten", "North America", -63.05f, 18.016666f},
        Case{"BQ", "Bonaire Saint Eustatius and Saba", "North America", 0.0f, 0.0f},
        Case{"CW", "Curacao", "North America", 0.0f, 0.0f},
        Case{"XK", "Kosovo", "Europe", 0.0f, 0.0f},
        Case{"GL", "Greenland", "North America", -40.0f, 72.0f},
        Case{"AQ", "Antarctica", "Antarctica", 0.0f, -90.0f},
        Case{"GB", "United Kingdom", "Europe", -2.0f, 54.0f},
        Case{"RU", "Russia", "Europe", 100.0f, 60.0f},
        Case{"US", "United States", "North America", -97.0f, 38.0f},
        Case{"AD", "Andorra", "Europe", 1.6f, 42.5f},
        Case{"ZW", "Zimbabwe", "Africa", 30.0f, -20.0f},
        Case{"XX", "Unknown", "Unknown", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const CountryInfo& info = row(c.code);
        EXPECT_EQ(info.countryName, c.name) << c.code;
        EXPECT_EQ(info.continentName, c.continent) << c.code;
        // Stored exactly as written, so compare the floats bit for bit.
        EXPECT_EQ(info.lng, c.lng) << c.code;
        EXPECT_EQ(info.lat, c.lat) << c.code;
    }
}

TEST_F(CountryTableTest, LanguageTagsOfTellingRowsInStoredOrder) {
    using Tags = std::vector<std::string>;
    // Whole vectors are compared, so order, duplicates and empty tags count: RU lists tut twice
    // among its 24 tags, and IL ends with an empty tag. Code that walks the languages has to cope
    // with both.
    const std::map<std::string_view, Tags> cases{
        {"AD", {"ca"}},
        {"AE", {"ar-AE", "fa", "en", "hi", "ur"}},
        {"DE", {"de"}},
        {"FR", {"fr-FR", "frp", "br", "co", "ca", "eu", "oc"}},
        {"GB", {"en-GB", "cy-GB", "gd"}},
        {"US", {"en-US", "es-US", "haw", "fr"}},
        {"AQ", {""}},
        {"BV", {""}},
        {"HM", {""}},
        {"IL", {"he", "ar-IL", "en-IL", ""}},
        {"IN", {"en-IN", "hi",  "bn", "te", "mr", "ta",  "ur",  "gu",  "kn",  "ml", "or", "pa",  "as",
                "bh",    "sat", "ks", "ne", "sd", "kok", "doi", "mni", "sit", "sa", "fr", "lus", "inc"}},
        {"RU", {"ru",  "tt",  "xal", "cau", "ady", "kv",  "ce",  "tyv", "cv",  "udm", "tut", "mns",
                "bua", "myv", "mdf", "chm", "ba",  "inh", "tut", "kbd", "krc", "ava", "sah", "nog"}},
        {"XX", {"en"}},
    };
    for (const auto& [code, tags] : cases) { EXPECT_EQ(row(code).languages, tags) << code; }
    EXPECT_EQ(row("IN").languages.size(), 26u);
    EXPECT_EQ(row("RU").languages.size(), 24u);
}

TEST(CountryInfoTest, ShorterConstructorsLeaveDefaults) {
    // The two floats need explicit defaults in the type, because a plain float member left
    // uninitialised would hold an indeterminate value.
    const CountryInfo empty;
    EXPECT_EQ(empty.countryCode, "");
    EXPECT_EQ(empty.lng, 0.0f);
    EXPECT_EQ(empty.lat, 0.0f);
    EXPECT_TRUE(empty.languages.empty());

    const CountryInfo named("DE", "Germany", "Europe");
    EXPECT_EQ(named.countryName, "Germany");
    EXPECT_EQ(named.lng, 0.0f);
    EXPECT_EQ(named.lat, 0.0f);
    EXPECT_TRUE(named.languages.empty());

    const CountryInfo placed("DE", "Germany", "Europe", 9.0f, 51.0f);
    EXPECT_EQ(placed.lng, 9.0f);
    EXPECT_EQ(placed.lat, 51.0f);
    EXPECT_TRUE(placed.languages.empty());
}

TEST(CountryInfoTest, CopiesTagsSoTheSourceNeedNotOutliveTheRow) {
    std::vector<std::string> source{"es-ES", "ca"};
    std::vector<std::string_view> views(source.begin(), source.end());
    const CountryInfo info("ES", "Spain", "Europe", -4.0f, 40.0f, views);
    // The views point into source. The overwrite changes the text they refer to and clear()
    // destroys it, so a row that kept views instead of strings could not be relied on to compare
    // equal; the views must not be read from here on.
    source[0] = "xx-XX";
    source.clear();
    EXPECT_EQ(info.languages, (std::vector<std::string>{"es-ES", "ca"}));
}

}  // namespace
