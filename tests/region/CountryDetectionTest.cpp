/*
 * Tests how a country is found from a stored code, a code handed to Locate, or the geo service's
 * answer, and where the player goes next: the consent panel or the Menu scene. A test fills the
 * preferences and the server's answer first, because building the detector with autoStart on
 * begins the locate while it wakes. It then compares the log lines, the detector's public fields,
 * the preferences and the scene. A locate that needs the service spans frames and is driven by
 * finish(), while one settled by a stored or given code ends inside the starting call. Tests with
 * several cases build a new stage for each, so preferences and log start fresh while the fixture's
 * server and its request count carry on.
 */
#include "region/CountryDetection.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "region/CountryTable.h"
#include "region/RegionComponents.h"
#include "tests/region/DetectionStage.h"
#include "tests/region/GeoServer.h"

namespace {

using region_test::DetectionStage;
using region_test::GeoServer;
using region_test::kFirstLineGiven;
using region_test::kFirstLineSaved;
using region_test::kNotLocated;
using Lines = std::vector<std::string>;

// The keys here have a geo_ prefix, unlike the plain ones in the other answers. The first test
// still expects FR, 2.25 and 46.5 from this text, so it also covers a key name with something
// before it.
constexpr const char* kAnswerFR = R"({"geo_request":"10.1.2.3","geo_countryCode":"FR","geo_countryName":"France",)"
                                  R"("geo_latitude":"46.5","geo_longitude":"2.25","geo_currencyCode":"EUR",})";
// The comma before the closing brace matters: a value is read up to a comma, so a coordinate that
// stands last without one comes out as 0. The "no comma after the coordinates" case below shows
// this with a longitude of "10" that is read as 0.
constexpr const char* kAnswerDE = R"({"countryCode":"DE","longitude":"13.4","latitude":"52.5",})";
constexpr const char* kLocatedFR = "CountryDetection.Locate: Located! - FR, France, Europe";
constexpr const char* kLocatedDE = "CountryDetection.Locate: Located! - DE, Germany, Europe";

// Builds the expected warning for a well-formed or malformed code that has no row. The source is
// "given code", "stored code" or "IP answer's code". The caller passes the code as it is logged:
// given and stored codes keep their case, an IP answer's is in upper case ("qq" becomes "QQ"), and
// a long one is already cut.
std::string notInTable(const std::string& source, const std::string& code) {
    return "CountryDetection: the " + source + " \"" + code +
           "\" is not in the country table; the country counts as undetermined";
}

// GoogleTest makes a new fixture for each test, so nothing stored or requested in one test reaches
// the next. The stage is declared after the server and is therefore destroyed first, which ends
// the world before the server it may still be talking to.
class CountryDetectionTest : public ::testing::Test {
protected:
    GeoServer server;
    DetectionStage stage;
};

TEST_F(CountryDetectionTest, FirstRunAsksTheServiceAndShowsTheConsentPanel) {
    server.answer(kAnswerFR);
    CountryDetection& d = stage.detector(server.url());
    // Only the opening line may be there yet: the request has been started by waking, but its
    // answer is taken up in later frames. This is what separates this path from the stored-code
    // path in the next test.
    EXPECT_FALSE(d.done);
    EXPECT_EQ(stage.t.lines(), Lines{kFirstLineSaved});

    ASSERT_TRUE(stage.finish(d));
    EXPECT_EQ(stage.t.lines(), (Lines{kFirstLineSaved, "CountryCode from IP: FR", kLocatedFR}));
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(d.success);
    EXPECT_EQ(d.statusMessage, "");
    EXPECT_FLOAT_EQ(d.lng, 2.25f);
    EXPECT_FLOAT_EQ(d.lat, 46.5f);
    ASSERT_NE(d.flagTexture, nullptr);
    EXPECT_EQ(d.flagTexture->name(), "FR");
    EXPECT_EQ(stage.prefs().getString("CountryCode"), "FR");
    EXPECT_TRUE(stage.panel->activeSelf());
    // NPA stays unwritten in the consent region, because the choice belongs to the player on the
    // panel. Outside the region the locate writes it itself.
    EXPECT_FALSE(stage.prefs().hasKey("NPA"));
    EXPECT_EQ(stage.sceneAfterFrame(), "");
}

TEST_F(CountryDetectionTest, StoredCodeDecidesInsideTheAwakeHook) {
    stage.prefs().setString("CountryCode", "FR");
    CountryDetection& d = stage.detector(server.url());
    // No frame has run: the whole locate happened while waking.
    EXPECT_TRUE(d.done);
    EXPECT_EQ(stage.t.lines(), (Lines{kFirstLineSaved, kLocatedFR}));
    EXPECT_TRUE(stage.panel->activeSelf());
    // A stored code brings no coordinates with it. They come from an IP answer or from the table
    // row of a given code, so here both remain 0 although France has a row.
    EXPECT_EQ(d.lng, 0.0f);
    EXPECT_EQ(d.lat, 0.0f);
    // No request may be waiting now, and the 30 frames that follow show that none is sent later
    // either.
    EXPECT_EQ(stage.t.world.http().pendingCount(), 0u);
    stage.t.frames(30);
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(CountryDetectionTest, StoredRouteToMenuAlsoHappensInsideAwake) {
    stage.prefs().setString("CountryCode", "UA");
    CountryDetection& d = stage.detector(server.url());
    EXPECT_TRUE(d.done);
    EXPECT_EQ(stage.prefs().getInt("NPA"), 0);
    // The key is checked as well as the value, so that a 0 that was written is told apart from a
    // key that is absent.
    EXPECT_TRUE(stage.prefs().hasKey("NPA"));
    EXPECT_EQ(stage.sceneAfterFrame(), "Menu");
    // The panel belongs to the scene that Menu has replaced, so its handle no longer refers to an
    // object. Tests that need the panel's state must read it before the scene changes.
    EXPECT_FALSE(stage.panel);
}

TEST_F(CountryDetectionTest, StoredUndeterminedCodeAsksAgain) {
    server.answer(kAnswerDE);
    for (const char* stored : {"XX", ""}) {
        SCOPED_TRACE(testing::Message() << "stored \"" << stored << "\"");
        DetectionStage s;
        s.prefs().setString("CountryCode", stored);
        // The server outlives each stage, so its count grows over the loop: the first pass expects
        // 0 + 1 and the second 1 + 1. Comparing with the count taken before keeps a pass
        // independent of its place in the list.
        const int before = server.requests();
        CountryDetection& d = s.detector(server.url());
        EXPECT_FALSE(d.done);
        ASSERT_TRUE(s.finish(d));
        EXPECT_EQ(server.requests(), before + 1);
        EXPECT_EQ(s.t.lines(), (Lines{kFirstLineSaved, "CountryCode from IP: DE", kLocatedDE}));
        EXPECT_EQ(s.prefs().getString("CountryCode"), "DE");
    }
}

TEST_F(CountryDetectionTest, RefusedConnectionIsLoggedAndGoesToMenu) {
    region_test::RefusingPort refusing;
    // The function passed to detector() runs before the component wakes. That is why fields set in
    // it, such as autoStart in later tests, take effect on the first locate.
    CountryDetection& d = stage.detector(refusing.url(), [](CountryDetection& c) {
        c.lng = 7.0f;
        c.lat = 8.0f;
    });
    ASSERT_TRUE(stage.finish(d));
    // The middle line is the text libcurl itself gives for the error, so it is asked for here
    // instead of being copied, and stays right if the library's wording differs.
    EXPECT_EQ(stage.t.lines(), (Lines{kFirstLineSaved, curl_easy_strerror(CURLE_COULDNT_CONNECT), kNotLocated}));
    EXPECT_EQ(d.countryCode, "XX");
    EXPECT_EQ(d.statusMessage, "Could not determine Location");
    EXPECT_FALSE(d.success);
    ASSERT_NE(d.flagTexture, nullptr);
    EXPECT_EQ(d.flagTexture->name(), "XX");
    EXPECT_EQ(d.lng, 7.0f) << "a failed request leaves the coordinates alone";
    EXPECT_EQ(d.lat, 8.0f);
    // The fallback "XX" is held in the detector but not written to the preferences, so the next
    // start asks the service again.
    EXPECT_FALSE(stage.prefs().hasKey("CountryCode"));
    EXPECT_TRUE(stage.prefs().hasKey("NPA"));
    EXPECT_EQ(stage.prefs().getInt("NPA"), 0);
    EXPECT_EQ(stage.sceneAfterFrame(), "Menu");
}

// A player who refused personalised ads (on the panel, or later through the privacy choices)
// keeps the refusal when a later start cannot locate them or finds them outside the region; an
// undetermined country also leaves the consent string's framework key as it was written.
TEST_F(CountryDetectionTest, ARefusalOnRecordOutlivesAFailedLookupAndTheOutsideDefault) {
    region_test::RefusingPort refusing;
    struct Case {
        const char* what;
        const char* storedCode;  // nullptr: none stored, so the lookup runs and fails
        int storedNpa;           // -1: none
        bool storedString;
        int npa;
        int gdprApplies;  // -1: absent, as the framework says "undetermined"
    };
    // The rows pair a stored state with a route. A failed lookup keeps a stored NPA of 1 and keeps
    // gdprApplies at 1 when a consent string is stored, but removes a gdprApplies of 0 that has no
    // string beside it. With "US" stored, no lookup runs: NPA keeps its 1 or 0, and gdprApplies
    // becomes 0 because the country is known to be outside the region.
    const Case cases[] = {
        {"fresh store, failed lookup", nullptr, -1, false, 0, -1},
        {"a 0 of an earlier start outside, failed lookup", nullptr, -1, false, 0, -1},
        {"refusal, failed lookup", nullptr, 1, true, 1, 1},
        {"consent given, failed lookup", nullptr, 0, true, 0, 1},
        {"refusal, outside the region", "US", 1, false, 1, 0},
        {"consent given, outside the region", "US", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetectionStage s;
        if (c.storedCode != nullptr) s.prefs().setString("CountryCode", c.storedCode);
        if (c.storedNpa >= 0) s.prefs().setInt("NPA", c.storedNpa);
        if (c.storedString) {
            s.prefs().setString("IABTCF_TCString", "CQ-stored");
            s.prefs().setInt("IABTCF_gdprApplies", 1);
        } else if (std::string(c.what).find("earlier start") != std::string::npos) {
            // The words "earlier start" in the case's name select this seed. They have to stay in
            // the name, since the row is otherwise equal to the fresh-store one and would then
            // test the same thing twice.
            s.prefs().setInt("IABTCF_gdprApplies", 0);
        }
        CountryDetection& d = s.detector(refusing.url());
        ASSERT_TRUE(s.finish(d));
        EXPECT_EQ(s.prefs().getInt("NPA"), c.npa);
        // Presence and value are checked separately, because -1 in the table means that the key
        // must be absent, which a value alone cannot show.
        EXPECT_EQ(s.prefs().hasKey("IABTCF_gdprApplies"), c.gdprApplies >= 0);
        if (c.gdprApplies >= 0) { EXPECT_EQ(s.prefs().getInt("IABTCF_gdprApplies"), c.gdprApplies); }
        EXPECT_EQ(s.sceneAfterFrame(), "Menu");
    }
}

// Answers go through the real server; each case gets a fresh world. Coordinates start at 7, 8
// so that "unchanged" and "parsed as 0" differ.
TEST_F(CountryDetectionTest, HostileAndTruncatedAnswers) {
    // Logged when the answer has no usable code: the key is missing, the text ends too early, or
    // the value does not start with two ASCII letters directly after the colon and quote. It
    // differs from the not-in-the-table warning, which needs two letters first.
    const std::string noCode = "CountryDetection: the IP answer carries no two-letter country code";
    struct Case {
        const char* name;
        std::string body;
        int status;
        Lines middle;  // lines between the first line and the result line
        std::string result;
        float lng;
        float lat;
    };
    // Once a non-empty body has arrived with status 200, both coordinates are overwritten, and one
    // that is missing or unreadable becomes 0. "text ends in the code" shows it: latitude is
    // closed by a comma and gives 2.5, while longitude is absent and goes from 7 to 0. An empty
    // body or a 500 leaves 7 and 8. Number forms are wide: "(1234.5)" is negative through its
    // parentheses, and " 4.5e1- " is 45 with a trailing minus, so -45. Coordinates are read even
    // when the code is rejected.
    const Case cases[] = {
        {"no code key", R"({"longitude":"1.5","latitude":"2.5",})", 200, {noCode}, kNotLocated, 1.5f, 2.5f},
        {"text ends in the code", R"({"latitude":"2.5","countryCode":"F)", 200, {noCode}, kNotLocated, 0.0f, 2.5f},
        {"text ends at the key", R"({"countryCode)", 200, {noCode}, kNotLocated, 0.0f, 0.0f},
        {"empty code value",
         R"({"countryCode":"","longitude":"1","latitude":"2",})",
         200,
         {noCode},
         kNotLocated,
         1.0f,
         2.0f},
        {"dots", R"({"countryCode":"..","longitude":"1","latitude":"2",})", 200, {noCode}, kNotLocated, 1.0f, 2.0f},
        {"slash", R"({"countryCode":"/x","longitude":"1","latitude":"2",})", 200, {noCode}, kNotLocated, 1.0f, 2.0f},
        {"digits", R"({"countryCode":"12",})", 200, {noCode}, kNotLocated, 0.0f, 0.0f},
        {"non-ASCII", "{\"countryCode\":\"\xC3\x96\",}", 200, {noCode}, kNotLocated, 0.0f, 0.0f},
        {"blank after the colon", R"({"countryCode": "DE",})", 200, {noCode}, kNotLocated, 0.0f, 0.0f},
        {"undetermined code",
         R"({"countryCode":"XX","longitude":"1","latitude":"2",})",
         200,
         {"CountryCode from IP: XX"},
         kNotLocated,
         1.0f,
         2.0f},
        // Taken in upper case.
        {"lower case",
         R"({"countryCode":"ua",})",
         200,
         {"CountryCode from IP: UA"},
         "CountryDetection.Locate: Located! - UA, Ukraine, Europe",
         0.0f,
         0.0f},
        // Two letters the table lacks are undetermined, "UK" included: it is not turned into GB.
        {"code outside the table",
         R"({"countryCode":"ZZ","longitude":"1","latitude":"2",})",
         200,
         {"CountryCode from IP: ZZ", notInTable("IP answer's code", "ZZ")},
         kNotLocated,
         1.0f,
         2.0f},
        {"UK",
         R"({"countryCode":"UK",})",
         200,
         {"CountryCode from IP: UK", notInTable("IP answer's code", "UK")},
         kNotLocated,
         0.0f,
         0.0f},
        {"lower case outside the table",
         R"({"countryCode":"qq",})",
         200,
         {"CountryCode from IP: QQ", notInTable("IP answer's code", "QQ")},
         kNotLocated,
         0.0f,
         0.0f},
        {"no comma after the coordinates",
         R"({"countryCode":"UA","latitude":"62","longitude":"10"})",
         200,
         {"CountryCode from IP: UA"},
         "CountryDetection.Locate: Located! - UA, Ukraine, Europe",
         0.0f,
         62.0f},
        {"comma right after the key",
         R"({"countryCode":"UA","longitude":",","latitude":"",})",
         200,
         {"CountryCode from IP: UA"},
         "CountryDetection.Locate: Located! - UA, Ukraine, Europe",
         0.0f,
         0.0f},
        {"not numbers",
         R"({"countryCode":"UA","longitude":"east","latitude":"1.2.3",})",
         200,
         {"CountryCode from IP: UA"},
         "CountryDetection.Locate: Located! - UA, Ukraine, Europe",
         0.0f,
         0.0f},
        // A group separator would end the value at its comma, so none appears here.
        {"invariant number forms",
         R"j({"countryCode":"UA","longitude":"(1234.5)","latitude":" 4.5e1- ",})j",
         200,
         {"CountryCode from IP: UA"},
         "CountryDetection.Locate: Located! - UA, Ukraine, Europe",
         -1234.5f,
         -45.0f},
        {"empty body", "", 200, {}, kNotLocated, 7.0f, 8.0f},
        {"server error", R"({"countryCode":"DE",})", 500, {"HTTP 500 Internal Server Error"}, kNotLocated, 7.0f, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer has to be in place before the detector is built, since waking already starts
        // the request.
        server.answer(c.body, c.status);
        DetectionStage s;
        CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) {
            det.lng = 7.0f;
            det.lat = 8.0f;
        });
        ASSERT_TRUE(s.finish(d));
        // The expected log is the opening line, the case's own lines, then the result. For the
        // empty body the middle is empty, which leaves two lines; a code outside the table gives
        // four.
        Lines expected{kFirstLineSaved};
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.push_back(c.result);
        EXPECT_EQ(s.t.lines(), expected);
        EXPECT_EQ(d.lng, c.lng);
        EXPECT_EQ(d.lat, c.lat);
        if (d.success) {
            // What is stored is the code after normalising: the answer "ua" is kept as "UA", the
            // same text the detector holds.
            EXPECT_EQ(s.prefs().getString("CountryCode"), d.countryCode);
        } else {
            EXPECT_EQ(d.countryCode, "XX");
            EXPECT_FALSE(s.prefs().hasKey("CountryCode")) << "an undetermined country is never stored";
        }
        // Nothing here is a consent-region code.
        EXPECT_EQ(s.sceneAfterFrame(), "Menu");
        if (!d.success) {
            ASSERT_NE(d.flagTexture, nullptr);
            EXPECT_EQ(d.flagTexture->name(), "XX");
        }
    }
}

TEST_F(CountryDetectionTest, GivenCodesNeedNoRequest) {
    struct Case {
        const char* given;
        const char* result;
        bool consent;
        float lng;
        float lat;
        const char* flag;
    };
    // "UK" is accepted as a given code and becomes GB with its row's -2 and 54, while the same
    // letters from the service or the preferences count as undetermined. The coordinates are those
    // of the table rows and replace the 7 and 8 set below.
    const Case cases[] = {
        {"UK", "CountryDetection.Locate: Located! - GB, United Kingdom, Europe", true, -2.0f, 54.0f, "GB"},
        // Norway is in the EEA, so its players are asked like any other there.
        {"NO", "CountryDetection.Locate: Located! - NO, Norway, Europe", true, 10.0f, 62.0f, "NO"},
        {"UA", "CountryDetection.Locate: Located! - UA, Ukraine, Europe", false, 32.0f, 49.0f, "UA"},
        {"DE", kLocatedDE, true, 9.0f, 51.0f, "DE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        DetectionStage s;
        CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) {
            det.autoStart = false;
            det.lng = 7.0f;
            det.lat = 8.0f;
        });
        // autoStart is off, so this is the stage's only locate. It has no request to wait for, so
        // the task is already done when startTask returns and no frame needs to run.
        const host::TaskRef task = d.startTask(d.Locate(c.given));
        EXPECT_TRUE(task.done()) << "finishes inside the starting call";
        EXPECT_EQ(s.t.lines(), (Lines{kFirstLineGiven, c.result}));
        EXPECT_EQ(d.lng, c.lng);
        EXPECT_EQ(d.lat, c.lat);
        ASSERT_NE(d.flagTexture, nullptr);
        EXPECT_EQ(d.flagTexture->name(), c.flag);
        EXPECT_EQ(s.prefs().getString("CountryCode"), d.countryCode);
        // This has to come before sceneAfterFrame(), because for UA the change to Menu takes the
        // panel away.
        EXPECT_EQ(s.panel->activeSelf(), c.consent);
        EXPECT_EQ(s.sceneAfterFrame(), c.consent ? "" : "Menu");
    }
    EXPECT_EQ(server.requests(), 0);
}

// The designed 70 codes plus every EEA country and EU territory they left out.
TEST_F(CountryDetectionTest, ConsentRegionIsTheDesignedCodesAndTheWholeEea) {
    std::set<std::string> consent{"AG", "AI", "AT", "AW", "BB", "BE", "BG", "BL", "BM", "BQ", "BR", "BS", "CH", "CW",
                                  "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FK", "FR", "GB", "GD", "GG", "GI", "GL",
                                  "GP", "GR", "GS", "GY", "HR", "HU", "IE", "IM", "IO", "IT", "JE", "KN", "KY", "LC",
                                  "LT", "LU", "LV", "MF", "MQ", "MS", "MT", "NC", "NL", "PF", "PL", "PM", "PN", "PT",
                                  "RE", "RO", "SB", "SE", "SH", "SI", "SK", "SX", "TC", "TF", "VC", "VG", "WF", "YT"};
    // A set drops repeated entries, so a code typed twice above would leave fewer than 70 and stop
    // the test here. The check comes before the five further codes are merged in, which brings the
    // set to 75.
    ASSERT_EQ(consent.size(), 70u);
    const std::set<std::string> leftOut{"NO", "IS", "LI", "AX", "GF"};
    for (const std::string& code : leftOut) EXPECT_TRUE(isConsentRegionCode(code)) << code;
    consent.insert(leftOut.begin(), leftOut.end());
    // Just outside: European rows that are not in the EEA.
    for (const char* outside : {"AD", "MC", "SM", "VA", "UA"}) {
        EXPECT_FALSE(isConsentRegionCode(outside)) << outside;
    }
    // Every code of the table, routed for real.
    for (const CountryInfo& row : defaultCountryTable()) {
        // "XX" is skipped because giving it would ask the service instead of routing by the code,
        // and this loop relies on each locate ending inside the starting call.
        if (row.countryCode == "XX") continue;
        SCOPED_TRACE(row.countryCode);
        const bool inRegion = consent.count(row.countryCode) > 0;
        EXPECT_EQ(isConsentRegionCode(row.countryCode), inRegion);
        DetectionStage s;
        CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) { det.autoStart = false; });
        d.startTask(d.Locate(row.countryCode));
        // The two routes exclude each other. Inside the region the panel is shown, NPA stays unset
        // and the scene does not go to Menu; outside it, the panel stays hidden, NPA is written
        // and Menu follows. This ties the predicate checked above to what the detector really
        // does.
        EXPECT_EQ(s.panel->activeSelf(), inRegion);
        EXPECT_EQ(s.prefs().hasKey("NPA"), !inRegion);
        EXPECT_EQ(s.sceneAfterFrame(), inRegion ? "" : "Menu");
    }
    EXPECT_FALSE(isConsentRegionCode("de")) << "case-sensitive";
    EXPECT_FALSE(isConsentRegionCode("XX"));
}

// Whatever its source, a code the table lacks is undetermined: never located, never stored. A given
// or stored one asks the service, as "XX" does.
TEST_F(CountryDetectionTest, CodesOutsideTheTableAreUndetermined) {
    server.answer(R"({"countryCode":"NO","longitude":"10","latitude":"62",})");
    const std::string locatedNO = "CountryDetection.Locate: Located! - NO, Norway, Europe";
    struct Case {
        const char* code;
        bool stored;  // else given, as the keyboard gives it
    };
    // "UK" appears only as a stored code, because as a given one it is turned into GB and asks
    // nothing. The malformed codes get the same warning as the well-formed ones here, unlike in an
    // IP answer, where "12" is reported as no code at all.
    const Case cases[] = {{"ZZ", false}, {"qq", false}, {"12", false},  {"../x", false}, {"ZZ", true},
                          {"qq", true},  {"12", true},  {"../x", true}, {"UK", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stored ? "stored " : "given ") << c.code);
        DetectionStage s;
        if (c.stored) s.prefs().setString("CountryCode", c.code);
        const int before = server.requests();
        // A stored code is tried by the locate that waking starts, so autoStart stays on for it.
        // For a given code it is turned off, as a second locate would add its own lines and
        // request.
        CountryDetection& d = s.detector(server.url(), [&](CountryDetection& det) { det.autoStart = c.stored; });
        if (!c.stored) d.startTask(d.Locate(c.code));
        ASSERT_TRUE(s.finish(d));
        EXPECT_EQ(server.requests(), before + 1);
        EXPECT_EQ(s.t.lines(), (Lines{c.stored ? kFirstLineSaved : kFirstLineGiven,
                                      notInTable(c.stored ? "stored code" : "given code", c.code),
                                      "CountryCode from IP: NO", locatedNO}));
        // The located code replaces a bad stored one, so the next start can settle without a
        // request.
        EXPECT_EQ(s.prefs().getString("CountryCode"), "NO");
    }
    {
        SCOPED_TRACE("a long stored value is cut in the line");
        DetectionStage s;
        s.prefs().setString("CountryCode", std::string(300, 'A'));
        CountryDetection& d = s.detector(server.url());
        ASSERT_TRUE(s.finish(d));
        // Stops the test before the second line is read, as indexing past the end of the vector
        // would be undefined.
        ASSERT_GE(s.t.lines().size(), 2u);
        EXPECT_EQ(s.t.lines()[1], notInTable("stored code", std::string(16, 'A') + "... (300 bytes)"));
    }
    // Stored, and not to be replaced by a given code: undetermined, as a stored "XX" is.
    DetectionStage s;
    s.prefs().setString("CountryCode", "ZZ");
    CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) { det.autoStart = false; });
    // The second argument lets a stored code win over the given "NO". "ZZ" wins and then fails the
    // table check, and this path neither falls back to the given code nor asks the service, so the
    // result is there without running a frame.
    d.startTask(d.Locate("NO", true));
    EXPECT_EQ(s.t.lines(), (Lines{kFirstLineSaved, notInTable("stored code", "ZZ"), kNotLocated}));
    EXPECT_EQ(d.countryCode, "XX");
    EXPECT_FALSE(d.success);
    EXPECT_EQ(s.prefs().getString("CountryCode"), "ZZ") << "left as it was";
}

TEST_F(CountryDetectionTest, GivenUndeterminedCodeAsksTheService) {
    server.answer(kAnswerDE);
    for (const char* given : {"", "XX"}) {
        SCOPED_TRACE(testing::Message() << "given \"" << given << "\"");
        DetectionStage s;
        // The stored "FR" is bait: Locate without its second argument ignores saved data, so DE
        // from the service must be the result and not France.
        s.prefs().setString("CountryCode", "FR");
        CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) { det.autoStart = false; });
        d.startTask(d.Locate(given));
        ASSERT_TRUE(s.finish(d));
        EXPECT_EQ(s.t.lines(), (Lines{kFirstLineGiven, "CountryCode from IP: DE", kLocatedDE}));
    }
}

TEST_F(CountryDetectionTest, StoredCodeOverridesAGivenOneWhenAllowed) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        const char* result;
        const char* status;
    };
    const Case cases[] = {
        {"FR", kLocatedFR, ""},
        // Taken as stored, without the undetermined check: not located, yet no status message.
        {"XX", kNotLocated, ""},
        {nullptr, "CountryDetection.Locate: Located! - NO, Norway, Europe", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "nothing stored");
        DetectionStage s;
        if (c.stored != nullptr) s.prefs().setString("CountryCode", c.stored);
        CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) { det.autoStart = false; });
        d.startTask(d.Locate("NO", true));
        EXPECT_TRUE(d.done);
        // The opening line depends on stored data being allowed, not on any being found, so it is
        // the same for the row where nothing is stored.
        EXPECT_EQ(s.t.lines(), (Lines{kFirstLineSaved, c.result}));
        EXPECT_EQ(d.statusMessage, c.status);
        // The coordinates come from the given code's row whatever code wins.
        EXPECT_EQ(d.lng, 10.0f);
        EXPECT_EQ(d.lat, 62.0f);
    }
    // No row sends a request, not even the stored "XX". When waking starts the locate, the same
    // stored value does ask the service, as StoredUndeterminedCodeAsksAgain shows.
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(CountryDetectionTest, LaterLocateNamesThePreviousCode) {
    CountryDetection& d = stage.detector(server.url(), [](CountryDetection& det) { det.autoStart = false; });
    d.startTask(d.Locate("FR"));
    // The log is emptied between locates so that each comparison holds one locate's lines. From
    // the second locate on, the opening line names the code found before: FR when DE is given,
    // then DE for LocateNow(), which finds the DE that the previous locate stored.
    stage.t.log->clear();
    d.startTask(d.Locate("DE"));
    EXPECT_EQ(stage.t.lines(), (Lines{"Locate: FR, ignoring saved data", kLocatedDE}));
    stage.t.log->clear();
    d.LocateNow();
    EXPECT_EQ(stage.t.lines(), (Lines{"Locate: DE, allowed to load saved location", kLocatedDE}));
}

TEST_F(CountryDetectionTest, SavingOffNeitherReadsNorWrites) {
    server.answer(kAnswerDE);
    stage.prefs().setString("CountryCode", "FR");
    CountryDetection& d = stage.detector(server.url(), [](CountryDetection& det) { det.saveCountryCode = false; });
    ASSERT_TRUE(stage.finish(d));
    EXPECT_EQ(server.requests(), 1) << "the stored code is not read";
    EXPECT_EQ(d.countryCode, "DE");
    d.startTask(d.Locate("NO"));
    // With saving on, this second argument would let the stored "FR" win. IT as the result shows
    // that reading is off even when the caller allows it, and FR still in the preferences shows
    // that none of the three locates wrote.
    d.startTask(d.Locate("IT", true));
    EXPECT_EQ(d.countryCode, "IT");
    EXPECT_EQ(stage.prefs().getString("CountryCode"), "FR");
    EXPECT_FALSE(d.LoadSavedCountryCode());
}

TEST_F(CountryDetectionTest, OperationsByName) {
    CountryDetection& d = stage.detector(server.url(), [](CountryDetection& det) { det.autoStart = false; });
    // The operations are looked up by name through the registered types, so this has to happen
    // before the first invoke().
    registerRegionComponents(stage.t.world.types());
    ASSERT_TRUE(stage.t.world.invoke(d, "Locate", std::string("UK")));
    EXPECT_EQ(d.countryCode, "GB");
    // The locate above stored GB. Overwriting it with NO proves that LocateNow() reads the
    // preferences again and does not reuse the detector's last code.
    stage.prefs().setString("CountryCode", "NO");
    ASSERT_TRUE(stage.t.world.invoke(d, "LocateNow"));
    EXPECT_EQ(d.countryCode, "NO");
}

TEST_F(CountryDetectionTest, FlagComesFromTheDensityFolderOrFallsBack) {
    {
        DetectionStage s;
        // The 420 dpi is set before the second ScreenCtrl is added, so that one wakes with the
        // high density in place. The stage's own ScreenCtrl was there earlier, which is why it is
        // replaced.
        s.t.world.input().setDpi(420.0f);
        s.t.world.createObject("HighDensity").addComponent<ScreenCtrl>();
        // Make the high-density service the shared one.
        s.t.world.destroy(*s.t.world.findByPath("ScreenCtrl"));
        CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) { det.autoStart = false; });
        d.startTask(d.Locate("DE"));
        // Compares texture pointers, which works because loading the same path again yields the
        // same texture. Two failed loads would also be equal, so the next line rules out null.
        EXPECT_EQ(d.flagTexture, s.t.world.resources().loadTexture("200percent/flags/DE"));
        EXPECT_NE(d.flagTexture, nullptr);
    }
    {
        // A resource folder without flags: no flag at all, and the result does not depend on it.
        DetectionStage s(::testing::TempDir() + "no-such-resources");
        CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) { det.autoStart = false; });
        d.startTask(d.Locate("DE"));
        EXPECT_EQ(d.flagTexture, nullptr);
        EXPECT_TRUE(d.success);
        EXPECT_EQ(s.t.lines(), (Lines{kFirstLineGiven, kLocatedDE}));
    }
}

TEST_F(CountryDetectionTest, MissingSceneReferencesAreSafe) {
    const std::string noTable =
        "CountryDetection: no CountryData is set or on the object; every country is undetermined";
    const std::string noScreen =
        "Could not locate an ScreenCtrl object. You have to have exactly one ScreenCtrl in the scene.";
    const std::string noPanel = "CountryDetection: no GDPRPanel is set, so the consent panel cannot be shown";
    {
        SCOPED_TRACE("no table");
        // Without a table no code can be checked, so none counts as located.
        server.answer(kAnswerDE);
        DetectionStage s;
        // Routed to the panel, so the second locate runs in the same scene.
        CountryDetection& d = s.detector(
            server.url(),
            [](CountryDetection& det) {
                det.autoStart = false;
                det.undeterminedCountry = "consent";
            },
            false);
        d.startTask(d.Locate("DE"));
        ASSERT_TRUE(s.finish(d));
        d.startTask(d.Locate("NO"));
        ASSERT_TRUE(s.finish(d));
        EXPECT_EQ(s.t.lines(), (Lines{kFirstLineGiven, noTable, "CountryCode from IP: DE", kNotLocated,
                                      "Locate: XX, ignoring saved data", "CountryCode from IP: DE", kNotLocated}))
            << "warned once";
        EXPECT_FALSE(s.prefs().hasKey("CountryCode"));
    }
    {
        SCOPED_TRACE("no scaling service");
        // The second argument leaves out the ScreenCtrl. Only the flag depends on it: the country
        // is still located and the panel still shown.
        DetectionStage s(GAME_RESOURCE_DIR, false);
        CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) { det.autoStart = false; });
        d.startTask(d.Locate("DE"));
        EXPECT_EQ(s.t.lines(), (Lines{kFirstLineGiven, noScreen, kLocatedDE})) << "one warning per locate";
        EXPECT_EQ(d.flagTexture, nullptr);
        EXPECT_TRUE(s.panel->activeSelf());
    }
    {
        SCOPED_TRACE("no panel");
        DetectionStage s;
        CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) {
            det.autoStart = false;
            det.GDPRPanel.reset();
        });
        d.startTask(d.Locate("DE"));
        EXPECT_EQ(s.t.lines(), (Lines{kFirstLineGiven, kLocatedDE, noPanel}));
        EXPECT_EQ(s.sceneAfterFrame(), "") << "a consent-region player is not sent on without consent";
        // NPA stays unset as well, so a missing panel is not taken for an answer from the player.
        EXPECT_FALSE(s.prefs().hasKey("NPA"));
    }
}

TEST_F(CountryDetectionTest, TableOfAnotherObjectIsKept) {
    CountryData& other = stage.t.world.createObject("Table").addComponent<CountryData>();
    other.countryInfo = {CountryInfo("DE", "Deutschland", "Europa", 1.0f, 2.0f)};
    CountryDetection& d = stage.detector(server.url(), [&](CountryDetection& det) {
        det.autoStart = false;
        // A table set beforehand takes precedence over the one on the detector's own object. The
        // changed names and the longitude of 1 make it visible which table was used, since the
        // default row for DE has Germany and 9.
        det.countryData = &other;
    });
    d.startTask(d.Locate("DE"));
    EXPECT_EQ(d.countryName, "Deutschland");
    EXPECT_EQ(d.lng, 1.0f);
}

TEST_F(CountryDetectionTest, SceneBuildsTheDetectorWithItsFields) {
    // The scene names its component classes as text, so they must be registered before loadScene()
    // can build them. The stored FR below lets the locate finish during loading, without a
    // request.
    registerRegionComponents(stage.t.world.types());
    stage.prefs().setString("CountryCode", "FR");
    // nlohmann::json turns a brace list into an object when each element is a pair starting with a
    // string, and into an array otherwise. That is why a list with one component needs an extra
    // pair of braces, and why {28, 21} becomes an array. The "ref" entry names the panel by its
    // id, not by its object name.
    const nlohmann::json scene = {
        {"objects",
         {{{"id", "screen"}, {"name", "ScreenCtrl"}, {"components", {{{"class", "ScreenCtrl"}}}}},
          {{"id", "panel"}, {"name", "GDPRPanel"}, {"active", false}},
          {{"id", "det"},
           {"name", "CountryDetection"},
           {"components",
            {{{"class", "CountryData"}},
             {{"class", "CountryDetection"},
              {"fields",
               {{"autoStart", true},
                {"saveCountryCode", true},
                {"geoLocationUrl", server.url()},
                {"geonamesUsername", "someone"},
                {"flagPath", "flags/"},
                {"flagDimensions", {28, 21}},
                {"GDPRPanel", {{"ref", "panel"}}}}}}}}}}}};
    ASSERT_TRUE(stage.t.world.loadScene("Start", scene, "test")) << stage.t.world.lastSceneError();
    auto* d = stage.t.world.findObjectOfType<CountryDetection>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->done);
    EXPECT_EQ(d->countryName, "France");
    EXPECT_EQ(d->flagDimensions, host::Vec2(28, 21));
    // The panel is described as inactive in the scene, so finding it active shows that the
    // reference was resolved before the detector woke and used it.
    EXPECT_TRUE(stage.t.world.findByPath("GDPRPanel")->activeSelf());
}

}  // namespace
