#include "app/web/QueryArguments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> arguments(std::string_view query) {
    std::vector<std::string> out;
    std::string error;
    EXPECT_TRUE(QueryArguments::parse(query, out, error)) << query << ": " << error;
    return out;
}

TEST(QueryArguments, SettingsBecomeTheCommandLinesOptions) {
    EXPECT_THAT(arguments("?offline-geo=DE&language=de"), ElementsAre("--offline-geo", "DE", "--language", "de"));
    EXPECT_THAT(arguments("screen=1170x2532&dpi=480"), ElementsAre("--screen", "1170x2532", "--dpi", "480"));
    EXPECT_THAT(arguments("gl-samples=4"), ElementsAre("--gl-samples", "4"));
    // Repeated settings stay repeated, in order, for options that take several.
    EXPECT_THAT(arguments("setting=consent.style%3Dby-the-book&setting=debug.developerLabels=true"),
                ElementsAre("--setting", "consent.style=by-the-book", "--setting", "debug.developerLabels=true"));
    // The scene is the positional argument, after "--" so that a name like an option stays a name.
    EXPECT_THAT(arguments("scene=BigHouseEvo&ads=failed"), ElementsAre("--ads", "failed", "--", "BigHouseEvo"));
    EXPECT_THAT(arguments("scene=--help"), ElementsAre("--", "--help"));
    EXPECT_THAT(arguments(""), IsEmpty());
    EXPECT_THAT(arguments("?"), IsEmpty());
    EXPECT_THAT(arguments("&&language=fr&"), ElementsAre("--language", "fr"));
}

TEST(QueryArguments, ValuesAreFormDecoded) {
    EXPECT_THAT(arguments("language=pt%2DBR"), ElementsAre("--language", "pt-BR"));
    EXPECT_THAT(arguments("geo-url=http%3A%2F%2F127.0.0.1%3A8000%2Fjson%3Fa%3D1"),
                ElementsAre("--geo-url", "http://127.0.0.1:8000/json?a=1"));
    // "+" is a space in a form; a value that needs one is then refused by the option's own check.
    EXPECT_THAT(arguments("language=x+y"), ElementsAre("--language", "x y"));
    EXPECT_THAT(arguments("language=%C3%A9"), ElementsAre("--language", "\xC3\xA9"));
    // An empty value is a value: the option's check says what it expects.
    EXPECT_THAT(arguments("language="), ElementsAre("--language", ""));
}

TEST(QueryArguments, RefusedSettingsSayWhy) {
    struct Case {
        const char* query;
        const char* message;
    };
    const Case cases[] = {
        // Files and folders of the machine, or a window: not for an address to choose.
        {"prefs=/etc/passwd", "cannot set 'prefs'"},  {"input=-", "cannot set 'input'"},
        {"resources=/", "cannot set 'resources'"},    {"window=1", "cannot set 'window'"},
        {"--language=de", "cannot set '--language'"}, {"Language=de", "cannot set 'Language'"},
        {"language", "'language' has no value"},      {"language=%G1", "broken %-escape"},
        {"language=%4", "broken %-escape"},           {"lang%uage=de", "broken %-escape"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out;
        std::string error;
        EXPECT_FALSE(QueryArguments::parse(c.query, out, error)) << c.query;
        EXPECT_THAT(error, HasSubstr(c.message)) << c.query;
    }
}

}  // namespace
