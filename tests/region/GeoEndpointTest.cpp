/*
 * Checks an endpoint description in both directions: how an answer's text becomes a country code
 * and coordinates, and how the settings become a request URL, a URL fit for display and header
 * lines. The reading tests pick a reader by name, set the key paths and call read() on literal
 * text. The settings tests ask problem() first, where an empty string means usable, and then look
 * at what is built from the same fields. Tables keep each expected result next to its input.
 */
#include "region/GeoEndpoint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Code = std::optional<std::string>;
using Number = std::optional<float>;

// Answers in the shapes that public geolocation services document, written by hand.
constexpr const char* kPrefixedStrings =
    R"({"geo_request":"203.0.113.7","geo_status":200,"geo_countryCode":"DE","geo_countryName":"Germany",)"
    R"("geo_latitude":"52.52","geo_longitude":"13.405","geo_currencyCode":"EUR"})";
constexpr const char* kFlatShortKeys =
    R"({"status":"success","country":"Germany","countryCode":"DE","region":"BE","city":"Berlin",)"
    R"("lat":52.52,"lon":13.405,"timezone":"Europe/Berlin","query":"203.0.113.7"})";
// The space after a colon stands where an opening quote would, so skipping a fixed three
// characters after the key still lands on the first digit. Dropping the character before the comma
// then turns 13.4069 into 13.406.
constexpr const char* kSnakeCaseNumbers =
    R"({"ip": "203.0.113.7", "country_code": "DE", "country_name": "Germany", "latitude": 52.5196,)"
    "\n  \"longitude\": 13.4069, \"in_eu\": true}";
// The code and the coordinates sit in two separate objects, so no single level holds all three
// values and the keys have to be paths.
constexpr const char* kNested =
    R"({"country": {"iso_code": "DE", "names": {"en": "Germany"}}, "location": {"latitude": 52.52,)"
    R"( "longitude": 13.405, "accuracy_radius": 100}})";
// Blanks surround the colons and pad the quoted latitude, and the code is in lower case; the json
// reader has to accept the padding and return "DE".
constexpr const char* kSpacedLowerCase =
    "{ \"country_code\" : \"de\" ,\n \"latitude\" : \" 52.5 \" , \"longitude\" : \"13.4\" }";

// Numbers are compared exactly, so a reader must produce the very float that the literal in the
// table denotes.
TEST(GeoEndpointTest, EachReaderOnRecordedAnswerShapes) {
    struct Case {
        const char* name;
        const char* answer;
        std::string reader;
        GeoJsonKeys keys;
        Code code;
        Number lng;
        Number lat;
    };
    // The default keys are countryCode, latitude and longitude at the top level, which the refusal
    // test below relies on as well.
    const GeoJsonKeys plain;
    // Mind the order: keys are given as code, latitude, longitude, whereas the expected columns
    // run code, longitude, latitude.
    const GeoJsonKeys shortKeys{"countryCode", "lat", "lon"};
    const GeoJsonKeys snake{"country_code", "latitude", "longitude"};
    // A dot steps into an object: "country.iso_code" finds "DE" inside {"country": {"iso_code":
    // "DE"}}.
    const GeoJsonKeys nested{"country.iso_code", "location.latitude", "location.longitude"};
    const GeoJsonKeys prefixed{"geo_countryCode", "geo_latitude", "geo_longitude"};
    const Case cases[] = {
        {"prefixed strings, offsets", kPrefixedStrings, "offsets", plain, "DE", 13.405f, 52.52f},
        {"prefixed strings, json", kPrefixedStrings, "json", prefixed, "DE", 13.405f, 52.52f},
        // Keys other than the ones looked for leave the coordinates unread.
        {"flat short keys, offsets", kFlatShortKeys, "offsets", plain, "DE", std::nullopt, std::nullopt},
        {"flat short keys, json", kFlatShortKeys, "json", shortKeys, "DE", 13.405f, 52.52f},
        // Unquoted numbers lose their last digit at fixed offsets.
        {"snake case numbers, offsets", kSnakeCaseNumbers, "offsets", plain, std::nullopt, 13.406f, 52.519f},
        {"snake case numbers, json", kSnakeCaseNumbers, "json", snake, "DE", 13.4069f, 52.5196f},
        {"nested, json", kNested, "json", nested, "DE", 13.405f, 52.52f},
        {"nested, json with flat keys", kNested, "json", plain, std::nullopt, std::nullopt, std::nullopt},
        {"spaced lower case, json", kSpacedLowerCase, "json", snake, "DE", 13.4f, 52.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeoEndpoint endpoint;
        endpoint.reader = c.reader;
        endpoint.keys = c.keys;
        const GeoAnswer a = endpoint.read(c.answer);
        // Comparing optionals keeps a value that was not read (nullopt) apart from a coordinate
        // that was read as 0.
        EXPECT_EQ(a.countryCode, c.code);
        EXPECT_EQ(a.longitude, c.lng);
        EXPECT_EQ(a.latitude, c.lat);
    }
}

// Members are judged one by one once the text parses as an object: a code of 49 is dropped while
// latitude 1 survives. Text that does not parse, or whose top level is no object, yields nothing,
// even if a complete code stands in it as in the truncated row.
TEST(GeoEndpointTest, JsonReaderRefusesWhatItCannotUse) {
    struct Case {
        const char* name;
        std::string answer;
        Code code;
        Number lat;
    };
    // 1e39 lies beyond the largest float, about 3.4e38, and has to be refused rather than become
    // infinity, whether it is a number or text. The row with 100000 brackets needs a reader that
    // returns normally from such depth instead of exhausting the stack.
    const Case cases[] = {
        {"not JSON", "<html>busy</html>", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt, std::nullopt},
        {"truncated", R"({"countryCode":"DE","latitude":5)", std::nullopt, std::nullopt},
        {"an array", R"([{"countryCode":"DE"}])", std::nullopt, std::nullopt},
        {"code a number", R"({"countryCode":49,"latitude":1})", std::nullopt, 1.0f},
        {"code of three letters", R"({"countryCode":"DEU"})", std::nullopt, std::nullopt},
        {"code with a path in it", R"({"countryCode":"../x"})", std::nullopt, std::nullopt},
        {"code digits", R"({"countryCode":"12"})", std::nullopt, std::nullopt},
        {"code with a NUL", std::string(R"({"countryCode":"D\u0000"})"), std::nullopt, std::nullopt},
        {"latitude a boolean", R"({"countryCode":"de","latitude":true})", "DE", std::nullopt},
        {"latitude null", R"({"latitude":null})", std::nullopt, std::nullopt},
        {"latitude beyond a float", R"({"latitude":1e39})", std::nullopt, std::nullopt},
        {"latitude text beyond a float", R"({"latitude":"1e39"})", std::nullopt, std::nullopt},
        {"latitude text not a number", R"({"latitude":"north"})", std::nullopt, std::nullopt},
        {"latitude an object", R"({"latitude":{"value":1}})", std::nullopt, std::nullopt},
        {"duplicate keys: the last counts", R"({"countryCode":"FR","countryCode":"DE"})", "DE", std::nullopt},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), std::nullopt, std::nullopt},
    };
    // The endpoint is reused for all rows, so a value carried over from an earlier answer would
    // show up where nullopt is expected.
    GeoEndpoint endpoint;
    endpoint.reader = "json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GeoAnswer a = endpoint.read(c.answer);
        EXPECT_EQ(a.countryCode, c.code);
        EXPECT_EQ(a.latitude, c.lat);
    }
    // A path that runs into a value that is not an object.
    endpoint.keys.countryCode = "country.iso_code.x";
    // iso_code holds the string "DE", so the last step, x, has nothing to enter; the result is an
    // absent code, not an exception.
    EXPECT_EQ(endpoint.read(kNested).countryCode, std::nullopt);
}

TEST(GeoEndpointTest, KeyGoesInTheQueryOrAHeaderAndIsHiddenWhenShown) {
    struct Case {
        std::string url;
        std::string key;
        std::string in;
        std::string name;
        std::string request;
        std::string shown;
        std::vector<std::string> headers;
    };
    // The key joins with "?" when the URL has no query and with "&" when it has one, and goes
    // before any fragment. Name and value are percent-encoded, because a raw "&" in "a b&c=d"
    // would end the value early; it becomes a%20b%26c%3Dd. In header mode the URL stays untouched,
    // and an empty key adds nothing anywhere.
    const Case cases[] = {
        {"http://geo.example.com/json",
         "",
         "query",
         "key",
         "http://geo.example.com/json",
         "http://geo.example.com/json",
         {}},
        {"http://geo.example.com/json",
         "s3cret",
         "query",
         "key",
         "http://geo.example.com/json?key=s3cret",
         "http://geo.example.com/json?key=***",
         {}},
        {"http://geo.example.com/json?lang=en#top",
         "a b&c=d",
         "query",
         "api key",
         "http://geo.example.com/json?lang=en&api%20key=a%20b%26c%3Dd#top",
         "http://geo.example.com/json?lang=en&api%20key=***#top",
         {}},
        {"http://geo.example.com/json",
         "s3cret",
         "header",
         "X-Api-Key",
         "http://geo.example.com/json",
         "http://geo.example.com/json",
         {"X-Api-Key: s3cret"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        GeoEndpoint endpoint;
        endpoint.url = c.url;
        endpoint.apiKey = c.key;
        endpoint.apiKeyIn = c.in;
        endpoint.apiKeyName = c.name;
        EXPECT_EQ(endpoint.problem(), "");
        EXPECT_EQ(endpoint.requestUrl(), c.request);
        EXPECT_EQ(endpoint.shownUrl(), c.shown);
        EXPECT_EQ(endpoint.headers(), c.headers);
    }
}

TEST(GeoEndpointTest, UnusableSettingsAreNamed) {
    struct Case {
        std::string reader;
        std::string key;
        std::string in;
        std::string name;
    };
    // Each row has one reason to be refused; the URL set in the loop is the one accepted above.
    // The line break in the fifth key would otherwise split one header into two.
    const Case cases[] = {
        {"xml", "", "query", "key"},
        {"offsets", "k", "cookie", "key"},
        {"offsets", "k", "header", "X Api Key"},
        {"offsets", "k", "header", ""},
        {"offsets", "k\r\nX-Other: 1", "header", "X-Api-Key"},
        {"offsets", "k", "query", ""},
    };
    for (const Case& c : cases) {
        GeoEndpoint endpoint;
        endpoint.url = "http://geo.example.com/json";
        endpoint.reader = c.reader;
        endpoint.apiKey = c.key;
        endpoint.apiKeyIn = c.in;
        endpoint.apiKeyName = c.name;
        EXPECT_NE(endpoint.problem(), "") << c.reader << " " << c.in << " " << c.name;
        // headers() must hold back by itself, since it is called here although problem() has
        // already reported the settings.
        EXPECT_EQ(endpoint.headers(), std::vector<std::string>{});
    }
}

}  // namespace
