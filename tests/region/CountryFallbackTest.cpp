// When the IP lookup ends undetermined: the device's own region, then what "undetermined" means.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/DeviceRegion.h"
#include "platform/http/HttpClient.h"
#include "region/CountryDetection.h"
#include "tests/region/DetectionStage.h"
#include "tests/region/GeoServer.h"

namespace {

using region_test::DetectionStage;
using region_test::GeoServer;
using region_test::kFirstLineSaved;
using region_test::kNotLocated;
using Lines = std::vector<std::string>;

const std::string kNoCode = "CountryDetection: the IP answer carries no two-letter country code";
// The reserved .invalid domain does not resolve, so nothing can answer here by accident; locate()
// scripts the silence for this address.
const std::string kSilentUrl = "http://geo.invalid/json";

/// The ways an IP step ends undetermined, and one where it does not.
enum class Path { Answered, Refused, TimedOut, Unreadable };

// GoogleTest builds a new fixture for each TEST_F, so answers and request counts do not carry over
// from one test to the next. Cases within a test share these servers.
class CountryFallbackTest : public ::testing::Test {
protected:
    CountryFallbackTest() {
        // The comma before the closing brace makes this invalid as strict JSON, yet the case
        // expects DE: the detector's default reader has to accept it. The numbers are quoted as
        // well.
        good.answer(R"({"countryCode":"DE","longitude":"13.4","latitude":"52.5",})");
        unreadable.answer("<html>busy</html>");
    }

    /// Runs a first start along `path` and returns the detector once it is done.
    CountryDetection& locate(DetectionStage& s, Path path,
                             const std::function<void(CountryDetection&)>& configure = {}) {
        std::string url;
        switch (path) {
            case Path::Answered: url = good.url(); break;
            case Path::Refused: url = refusing.url(); break;
            case Path::Unreadable: url = unreadable.url(); break;
            case Path::TimedOut:
                url = kSilentUrl;
                // The script has to be in place before s.detector() below, because that call
                // activates an auto-starting detector, which may send its request at once.
                s.t.world.http().script(url, host::HttpScript::silence());
                break;
        }
        CountryDetection& d = s.detector(url, configure);
        // finish() first waits in real time until no transfer is pending, which does not suit a
        // request that stays silent. The timed-out path advances game time by frames instead, up
        // to 1000 rather than the default 30. A failed expectation does not stop the function, so
        // the caller gets the detector even when it is not done.
        EXPECT_TRUE(path == Path::TimedOut ? s.runUntilDone(d, 1000) : s.finish(d));
        return d;
    }

    /// The lines an undetermined IP step writes between the first line and what follows.
    static Lines ipLines(Path path) {
        switch (path) {
            case Path::Answered: return {"CountryCode from IP: DE"};
            case Path::Refused: return {curl_easy_strerror(CURLE_COULDNT_CONNECT)};
            case Path::Unreadable: return {kNoCode};
            case Path::TimedOut: return {};
        }
        return {};
    }

    GeoServer good;
    GeoServer unreadable;
    region_test::RefusingPort refusing;
};

TEST_F(CountryFallbackTest, IpThenDeviceRegionThenUndetermined) {
    struct Case {
        const char* name;
        Path path;
        std::string device;  // "" names none
        Lines fromDevice;    // lines after the IP step's
        std::string result;
        bool stored;
        bool consentPanel;
    };
    const std::string locatedFR = "CountryDetection.Locate: Located! - FR, France, Europe";
    const std::string locatedNO = "CountryDetection.Locate: Located! - NO, Norway, Europe";
    const std::string locatedUA = "CountryDetection.Locate: Located! - UA, Ukraine, Europe";
    // UA lies in Europe like NO and FR, yet its row expects no panel, so the continent alone does
    // not decide about consent.
    const Case cases[] = {
        {"the IP answer wins",
         Path::Answered,
         "FR",
         {},
         "CountryDetection.Locate: Located! - DE, Germany, Europe",
         true,
         true},
        {"refused, device FR", Path::Refused, "FR", {"CountryCode from device region: FR"}, locatedFR, false, true},
        {"timed out, device NO", Path::TimedOut, "NO", {"CountryCode from device region: NO"}, locatedNO, false, true},
        {"timed out, device UA", Path::TimedOut, "UA", {"CountryCode from device region: UA"}, locatedUA, false, false},
        {"unreadable, device FR",
         Path::Unreadable,
         "FR",
         {"CountryCode from device region: FR"},
         locatedFR,
         false,
         true},
        {"refused, no device region", Path::Refused, "", {}, kNotLocated, false, false},
        {"refused, device region outside the table",
         Path::Refused,
         "ZZ",
         {"CountryDetection: the device region \"ZZ\" is not in the country table; the country counts as "
          "undetermined"},
         kNotLocated,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case saves DE, so a stage shared by the cases would let later starts use the
        // saved code and skip the IP step.
        DetectionStage s;
        s.t.world.setDeviceRegion(std::make_unique<host::FixedDeviceRegion>(c.device));
        CountryDetection& d = locate(s, c.path);
        Lines expected{kFirstLineSaved};
        for (const Lines& part : {ipLines(c.path), c.fromDevice})
            expected.insert(expected.end(), part.begin(), part.end());
        expected.push_back(c.result);
        EXPECT_EQ(s.t.lines(), expected);
        EXPECT_EQ(s.prefs().hasKey("CountryCode"), c.stored) << "a device region is for this run only";
        EXPECT_EQ(s.panel && s.panel->activeSelf(), c.consentPanel);
        // This runs a frame, in which a requested load of Menu takes place, so the panel has to be
        // checked before it. An empty name means that the start-up scene is still active.
        EXPECT_EQ(s.sceneAfterFrame(), c.consentPanel ? "" : "Menu");
        // The ZZ case fills fromDevice too, with its warning, so success is asked as well: a
        // lookup result of -1 cast to size_t would index far outside the table.
        if (!c.fromDevice.empty() && d.success) {
            const CountryInfo& row =
                d.countryData->countryInfo[static_cast<std::size_t>(d.countryData->GetCountryID(d.countryCode))];
            EXPECT_EQ(d.lng, row.lng) << "coordinates of the device region's row";
            EXPECT_EQ(d.lat, row.lat);
        }
    }
}

TEST_F(CountryFallbackTest, UndeterminedMeansWhatTheSettingSays) {
    const std::string invalid =
        "CountryDetection: undeterminedCountry is \"Consent\", neither \"outside\" nor \"consent\"; the consent panel "
        "is shown";
    struct Setting {
        const char* value;
        bool consentPanel;
        Lines warning;
    };
    // The comparison is case-sensitive: "Consent" matches neither value, so it gives a warning and
    // falls to the side that asks the user.
    const Setting settings[] = {{"outside", false, {}}, {"consent", true, {}}, {"Consent", true, {invalid}}};
    for (const Path path : {Path::Refused, Path::TimedOut, Path::Unreadable}) {
        for (const Setting& setting : settings) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", " << setting.value);
            DetectionStage s;
            CountryDetection& d =
                locate(s, path, [&](CountryDetection& det) { det.undeterminedCountry = setting.value; });
            EXPECT_EQ(d.countryCode, "XX");
            Lines expected{kFirstLineSaved};
            const Lines ip = ipLines(path);
            expected.insert(expected.end(), ip.begin(), ip.end());
            expected.push_back(kNotLocated);
            expected.insert(expected.end(), setting.warning.begin(), setting.warning.end());
            EXPECT_EQ(s.t.lines(), expected);
            EXPECT_EQ(s.panel && s.panel->activeSelf(), setting.consentPanel);
            // NPA is written exactly when the panel stays hidden: with "outside" the key exists
            // and the menu loads, with the other two values the key is absent and the start-up
            // scene stays.
            EXPECT_EQ(s.prefs().hasKey("NPA"), !setting.consentPanel) << "no personalised ads without a choice";
            EXPECT_EQ(s.sceneAfterFrame(), setting.consentPanel ? "" : "Menu");
            EXPECT_FALSE(s.prefs().hasKey("CountryCode"));
        }
    }
}

TEST_F(CountryFallbackTest, DeviceRegionIsNotAskedWithoutAnIpStep) {
    DetectionStage s;
    s.t.world.setDeviceRegion(std::make_unique<host::FixedDeviceRegion>("FR"));
    // The three sources name different countries, NO saved, FR on the device and DE from the
    // server, so the code shows which one was used. The preference must be set before detector(),
    // which wakes the component.
    s.prefs().setString("CountryCode", "NO");
    CountryDetection& d = s.detector(good.url());
    // No frame has run yet: a start from the saved code finishes inside the activation.
    EXPECT_TRUE(d.done);
    EXPECT_EQ(d.countryCode, "NO");
    EXPECT_EQ(good.requests(), 0);
}

// The answer reader and the access key are scene settings of the detector; the key stays out of the log.
TEST(CountryDetectionEndpointTest, SceneSetReaderAndKeyReachTheRequest) {
    GeoServer server;
    // The lower-case code must come out as FR, and the coordinates arrive once as a number and
    // once as a string. Both 46.5 and 2.25 have exact float values, so the checks below can
    // compare for equality.
    server.answer(R"({"country": {"iso_code": "fr"}, "location": {"latitude": 46.5, "longitude": "2.25"}})");
    struct Case {
        const char* in;
        std::string target;
        std::string header;
    };
    // In the query the slash of the key is percent-encoded, s/cret becoming s%2Fcret; in the
    // header it goes out unchanged and the target has no query.
    const Case cases[] = {{"query", "/geo?token=s%2Fcret", ""}, {"header", "/geo", "s/cret"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        DetectionStage s;
        CountryDetection& d = s.detector(server.url(), [&](CountryDetection& det) {
            det.geoAnswerReader = "json";
            det.geoCountryCodeKey = "country.iso_code";
            det.geoLatitudeKey = "location.latitude";
            det.geoLongitudeKey = "location.longitude";
            det.geoApiKey = "s/cret";
            det.geoApiKeyName = std::string(c.in) == "query" ? "token" : "X-Api-Key";
            det.geoApiKeyIn = c.in;
        });
        ASSERT_TRUE(s.finish(d));
        EXPECT_EQ(server.lastTarget(), c.target);
        EXPECT_EQ(server.lastApiKeyHeader(), c.header);
        EXPECT_EQ(s.t.lines(), (Lines{kFirstLineSaved, "CountryCode from IP: FR",
                                      "CountryDetection.Locate: Located! - FR, France, Europe"}));
        EXPECT_EQ(d.lng, 2.25f);
        EXPECT_EQ(d.lat, 46.5f);
    }
    // Unusable settings fall back to the fixed-offset reader without a key, and say so.
    DetectionStage s;
    CountryDetection& d = s.detector(server.url(), [](CountryDetection& det) {
        det.geoAnswerReader = "xml";
        det.geoApiKey = "s/cret";
    });
    ASSERT_TRUE(s.finish(d));
    EXPECT_EQ(server.lastTarget(), "/geo");
    const Lines lines = s.t.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "CountryDetection: the answer reader must be \"offsets\" or \"json\", not \"xml\"; the answer is "
              "read by offsets and no key is sent");
    for (const std::string& line : lines) EXPECT_EQ(line.find("s/cret"), std::string::npos) << line;
}

TEST(LocaleDeviceRegionTest, TerritoryOfTheLocaleThatGovernsMessages) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* code;
    };
    // The first variable that is set and not empty governs, in the order LC_ALL, LC_MESSAGES,
    // LANG. "C" and "POSIX" end the search without a territory, even when LANG names one. Encoding
    // and modifier are dropped, so sv_SE@euro gives SE; es_419 and de_DEU give nothing because
    // their territory is not two letters.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "DE"}, {nullptr, "fr_FR", "de_DE.UTF-8", "FR"},
        {"pt_BR.UTF-8", "fr_FR", "de_DE", "BR"}, {"", "", "sv_SE@euro", "SE"},
        {"C", nullptr, "de_DE.UTF-8", ""},       {nullptr, "POSIX", "de_DE.UTF-8", ""},
        {nullptr, nullptr, "C.UTF-8", ""},       {nullptr, nullptr, "de", ""},
        {nullptr, nullptr, "en_us.UTF-8", "US"}, {nullptr, nullptr, "es_419.UTF-8", ""},
        {nullptr, nullptr, "de_DEU", ""},        {nullptr, nullptr, "_", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcMessages ? c.lcMessages : "-")
                                        << " / " << (c.lang ? c.lang : "-"));
        // The region reads its variables through this function instead of the process environment,
        // so the cases do not depend on the machine's locale.
        const host::LocaleDeviceRegion region([&](const char* name) -> const char* {
            const std::string n = name;
            return n == "LC_ALL" ? c.lcAll : n == "LC_MESSAGES" ? c.lcMessages : n == "LANG" ? c.lang : nullptr;
        });
        EXPECT_EQ(region.countryCode(), c.code);
    }
}

}  // namespace
