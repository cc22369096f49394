// `sceneplay geo-check` and the device region of a run, from the outside, against loopback servers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/RunProcess.h"
#include "tests/support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the program against a local server with one route for each kind of answer: two formats of a
// good one, an unreadable one, a missing page and one that wants a key.
class GeoCheck : public ::testing::Test {
protected:
    GeoCheck() {
        auto& s = http.server();
        s.Get("/offsets", [](const httplib::Request&, httplib::Response& res) {
            // The comma after the last value is not allowed in JSON, so this answer tells the two
            // readers apart: the offsets reader gets all three values and the JSON reader none.
            res.set_content(R"({"countryCode":"DE","longitude":"13.4","latitude":"52.5",})", "application/json");
        });
        s.Get("/snake", [](const httplib::Request&, httplib::Response& res) {
            // Valid JSON, but with another key for the country, a lower-case code and numbers
            // without quotes. The JSON reader needs --code-key to find the code and reports it as
            // NO.
            res.set_content(R"({"country_code": "no", "latitude": 62, "longitude": 10})", "application/json");
        });
        s.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
            // The text is split after \x01 because b is a hex digit, and in one literal the escape
            // would swallow it. The raw line break and control byte must come out escaped in the
            // report.
            res.set_content(
                "<html>\n\x01"
                "busy</html>",
                "text/html");
        });
        s.Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // Answers only with the key, in the query or the header.
        s.Get("/keyed", [](const httplib::Request& req, httplib::Response& res) {
            // Either place is enough, so the same route serves both the query case and the header
            // case.
            const bool ok = req.get_param_value("key") == "s3cret" || req.get_header_value("X-Api-Key") == "s3cret";
            if (!ok) {
                res.status = 403;
                return;
            }
            res.set_content(R"({"countryCode":"US","longitude":"-97","latitude":"38",})", "application/json");
        });
        // Started last, so that the routes are in place before a request can arrive.
        http.start();
    }

    app_test::ProcessResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        // emplace does not replace an entry, so a test that passes its own LC_ALL keeps it. The
        // others get C, which keeps the locale of the machine running the tests from supplying a
        // device region.
        env.emplace("LC_ALL", "C");
        return app_test::runProcess(SCENEPLAY_PATH, args, env);
    }

    testing_support::LoopbackServer http;
};

TEST_F(GeoCheck, ReportsStatusAnswerReadersAndRouting) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after the address
        std::string path;
        int status;
        std::vector<std::string> lines;  // each appears in the report
    };
    // The status is 0 only when the chosen reader finds a country. An undetermined one gives 1
    // even if --undetermined names a scene to go on with, and so does an HTTP error.
    const Case cases[] = {
        {"offsets answer",
         {},
         "/offsets",
         0,
         {"status 200", R"(answer 58 bytes: {"countryCode":"DE","longitude":"13.4","latitude":"52.5",})",
          // The comma before the closing brace is not JSON.
          "offsets reader: code DE, longitude 13.4, latitude 52.5", "json reader: code -, longitude -, latitude -",
          "country DE, Germany, Europe by the offsets reader: the consent panel"}},
        {"json answer, offsets reader",
         {},
         "/snake",
         1,
         // The unquoted latitude loses its last digit; the longitude has no comma after it.
         {"offsets reader: code -, longitude -, latitude 6",
          "country undetermined by the offsets reader; without a device region: \"NPA\" = 0 and the scene \"Menu\""}},
        {"json answer, json reader",
         {"--reader", "json", "--code-key", "country_code"},
         "/snake",
         0,
         {"json reader: code NO, longitude 10, latitude 62",
          "country NO, Norway, Europe by the json reader: the consent panel"}},
        {"unreadable, consent when undetermined",
         {"--undetermined", "consent"},
         "/busy",
         1,
         {R"(answer 19 bytes: <html>\n\x01busy</html>)",
          "country undetermined by the offsets reader; without a device region: the consent panel"}},
        {"not found", {}, "/gone", 1, {"status 404", "error HTTP 404 Not Found"}},
        {"key in the query",
         {"--api-key", "s3cret"},
         "/keyed",
         0,
         {"GET " + http.url("/keyed") + "?key=***",
          "country US, United States, North America by the offsets reader: "
          "\"NPA\" = 0 and the scene \"Menu\""}},
        {"key in a header",
         {"--api-key", "s3cret", "--api-key-in", "header", "--api-key-name", "X-Api-Key"},
         "/keyed",
         0,
         {"GET " + http.url("/keyed"), "status 200"}},
        {"no key", {}, "/keyed", 1, {"status 403", "error HTTP 403 Forbidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"geo-check", "--geo-url", http.url(c.path)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const auto lines = app_test::splitLines(r.out);
        // Compares whole lines, so a reader's line must match in every value, including the dashes
        // for those not found, and the key in the address must appear as ***.
        for (const std::string& line : c.lines) { EXPECT_THAT(lines, ::testing::Contains(line)) << r.out; }
        EXPECT_THAT(r.out, Not(HasSubstr("s3cret"))) << "the key is never printed";
    }
}

TEST_F(GeoCheck, RefusedConnectionAndBadSettings) {
    const testing_support::RefusingPort refusing;
    const auto refused = run({"geo-check", "--geo-url", refusing.url("/json")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.out, HasSubstr("error Couldn't connect to server"));

    // Each entry is wrong in its settings alone: an unknown reader, a scheme other than HTTP, an
    // unknown place for the key, and a header name with a space. Status 2 sets them apart from a
    // failed lookup, which gives 1 as above.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--reader", "xml"},
             {"--geo-url", "ftp://geo.example.com/json"},
             {"--api-key-in", "cookie"},
             {"--api-key", "k", "--api-key-in", "header", "--api-key-name", "Bad Name"}}) {
        std::vector<std::string> args{"geo-check"};
        args.insert(args.end(), bad.begin(), bad.end());
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << bad.front() << ": " << r.out << r.err;
    }
}

// When the IP step fails the run takes the device's region, from the option or the locale, and
// does not store it.
TEST_F(GeoCheck, RunTakesTheDeviceRegionWhenTheLookupFails) {
    std::string dir = (fs::temp_directory_path() / "geo-check-test-XXXXXX").string();
    // Fills in the X's of dir itself, so the store paths built below lie in the new folder.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const testing_support::RefusingPort refusing;
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string code;
        std::string result;
    };
    // The first case names the region by option. The second passes its own LC_ALL so that run()
    // does not set C, and the region then comes from LANG, where de_DE.UTF-8 gives DE.
    const Case cases[] = {
        {{"--device-region", "FR"}, {}, "FR", "CountryDetection.Locate: Located! - FR, France, Europe"},
        {{},
         {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "de_DE.UTF-8"}},
         "DE",
         "CountryDetection.Locate: Located! - DE, Germany, Europe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A store for each case, so that nothing saved by the first run can answer for the second.
        const std::string prefs = dir + "/prefs-" + c.code + ".db";
        std::vector<std::string> args{"--prefs", prefs, "--geo-url", refusing.url("/json"), "--seconds", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args, c.env);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto lines = app_test::splitLines(r.out);
        // The three lines show the whole path: the lookup failed, the device region stepped in,
        // and the country was located from it.
        for (const std::string& line :
             {std::string("Couldn't connect to server"), "CountryCode from device region: " + c.code, c.result}) {
            EXPECT_THAT(lines, ::testing::Contains(line)) << r.out;
        }
        EXPECT_THAT(r.out, Not(HasSubstr("Could not locate."))) << r.out;
        // Reads the store back through the prefs command after the run has ended, so it sees what
        // was really saved.
        const auto stored = run({"prefs", "--prefs", prefs, "list"});
        EXPECT_THAT(stored.out, Not(HasSubstr("CountryCode"))) << "the device region is not stored";
    }
    fs::remove_all(dir);
}

}  // namespace
