// Drives the built sceneplay command as a player or a maker would, from the outside.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Gives a test its folder with a store and an events file, plus the helpers that start the command
// and read back what it left. googletest builds a new fixture for every test, so state carries
// over only between runs inside one test, and several tests use that to play once and then inspect
// or reuse the store. play() adds the store and events options, while run() passes its arguments
// as they are, for the subcommands and for tests that choose their own store.
class Sceneplay : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string prefs() const { return path("prefs.db"); }
    std::string events() const { return path("events.jsonl"); }

    // The temporary stream is destroyed at the end of its statement, so the file is complete and
    // closed before a child process opens it. A name with a folder in it needs that folder to be
    // created first.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    static std::string withoutSummary(const std::string& err) { return app_test::withoutSummary(err); }
    app_test::ProcessResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        // emplace does not replace an existing entry, so a test can still pass its own LC_ALL.
        env.emplace("LC_ALL", "C");  // the machine's locale names no device region
        return app_test::runProcess(SCENEPLAY_PATH, args, env);
    }
    /// A run with the test's store and events file.
    app_test::ProcessResult play(std::vector<std::string> args) {
        args.insert(args.begin(), {"--prefs", prefs(), "--events", events()});
        return run(args);
    }

    // Expects one JSON document on each line. A missing file gives an empty list, and a line that
    // does not parse throws, which googletest reports as a failure of the test.
    std::vector<nlohmann::json> readEvents() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(events());
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // Names come in the order the events were written, the starting scene included, so a whole
    // route can be compared at once.
    std::vector<std::string> loadedScenes() const {
        std::vector<std::string> out;
        for (const auto& e : readEvents()) {
            if (e["event"] == "scene_loaded") out.push_back(e["scene"]);
        }
        return out;
    }

    // Has to stand before dir_, since members are initialised in the order of their declaration
    // and dir_ takes its path from here.
    TempDirectory temp_{"sceneplay-test"};
    const fs::path dir_ = temp_.path();
};

/// Each expected line appears, after the one before it.
void expectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // Other lines may stand between the expected ones. The search goes on just after each hit, so
    // a text listed twice has to occur twice: a, b, a is found in a, x, b, a but not in a, b. A
    // failed ASSERT leaves only this helper, and the calling test continues.
    auto from = lines.begin();
    for (const std::string& want : expected) {
        auto it = std::find(from, lines.end(), want);
        ASSERT_NE(it, lines.end()) << "missing, or out of order: \"" << want << "\"";
        from = it + 1;
    }
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    // Compares whole lines, so a line that merely includes the text does not count.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Shared by the first-start test and by the second-start test, which plays it as preparation. The
// script path is relative, so the tests must run from a folder where examples/ can be found.
const std::vector<std::string> kFirstStart = {"--offline-geo", "DE", "--input", "examples/first-start.txt",
                                              "--seconds",     "12", "Startup"};

TEST_F(Sceneplay, FirstStartRunsTheStoryIntoTheMenuWithAnAdultRequest) {
    const auto r = play(kFirstStart);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(withoutSummary(r.err), "");
    // The story's lines once each: one locate, one request, one result.
    EXPECT_EQ(app_test::splitLines(r.out),
              (std::vector<std::string>{
                  "ScreenCtrl: 1280x720 @ 96 dpi", "Locate: Current Location, allowed to load saved location",
                  "CountryCode from IP: DE", "CountryDetection.Locate: Located! - DE, Germany, Europe",
                  "PlaceLocator: Country Detected, Rotating Locator!", "AGEGROUP4", "NAP0",
                  "HandleInterstitialLoaded event received"}));

    const auto ev = readEvents();
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Startup", "Menu"}));
    // In the menu: the rating is installed before the interstitial's request goes out.
    auto menu = std::find_if(ev.begin(), ev.end(),
                             [](const auto& e) { return e["event"] == "scene_loaded" && e["scene"] == "Menu"; });
    ASSERT_NE(menu, ev.end());
    // Each search begins at the hit before it, and that is what proves the order: scene, then
    // configuration, then interstitial. value() supplies a default, so events that carry no "call"
    // field are passed over.
    auto config =
        std::find_if(menu, ev.end(), [](const auto& e) { return e.value("call", "") == "setRequestConfiguration"; });
    ASSERT_NE(config, ev.end());
    // Equality with the whole object also shows that no other setting was sent along with the
    // rating.
    EXPECT_EQ(config->at("configuration"), (nlohmann::json{{"maxAdContentRating", "MA"}}));
    auto load = std::find_if(config, ev.end(), [](const auto& e) {
        return e.value("call", "") == "loadAd" && e.value("format", "") == "interstitial";
    });
    ASSERT_NE(load, ev.end());
    EXPECT_EQ(load->at("keywords"), (nlohmann::json{"game"}));
    // An adult who allowed personalised ads: every consent signal granted, under its own name.
    EXPECT_EQ(load->at("consentMode"), nlohmann::json::parse(R"({"ad_storage": "granted", "ad_user_data": "granted",
        "ad_personalization": "granted", "analytics_storage": "granted"})"));
    for (const auto& e : ev) { ASSERT_TRUE(e.contains("frame") && e.contains("time")) << e.dump(); }

    // What the player answered is in the store for the next start.
    const auto get = run({"prefs", "--prefs", prefs(), "list"});
    ASSERT_EQ(get.status, 0) << get.err;
    // The framework's keys beside them have their own test.
    std::string own;
    for (const std::string& line : app_test::splitLines(get.out)) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (line.rfind("IABTCF_", 0) != 0) own += line + "\n";
    }
    // Integers are printed bare and strings in quotes. The keys follow byte order, so the capitals
    // of CONSENTMODE come before CountryCode.
    EXPECT_EQ(own,
              "16AGEENABLED 1\nAGEGROUP 4\nBELOWCONSENTAGE 0\n"
              "CONSENTBASIS \"allowed=1,2,3,4,7,9,10/755;refused=1,2,7,9,10/755;withheld=3,4;"
              "privacyPolicy=https://example.com/privacy\"\nCONSENTMODE_ad_personalization \"granted\"\n"
              "CONSENTMODE_ad_storage \"granted\"\nCONSENTMODE_ad_user_data \"granted\"\n"
              "CONSENTMODE_analytics_storage \"granted\"\nCountryCode \"DE\"\n");
}

TEST_F(Sceneplay, SecondStartDecidesFromTheStoredCodeWithoutARequest) {
    // Leaves the country and the player's answers in the store that the next play() opens; without
    // this run the second one would have nothing to decide from.
    ASSERT_EQ(play(kFirstStart).status, 0);
    // A request would fail against a closed port and log its error.
    const auto r = play({"--geo-url", "http://127.0.0.1:9/json", "--seconds", "2", "Startup"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = app_test::splitLines(r.out);
    expectInOrder(lines, {"Locate: Current Location, allowed to load saved location",
                          "CountryDetection.Locate: Located! - DE, Germany, Europe"});
    // This line is printed when a country arrives over a request, so its absence shows that the
    // code came from the store.
    for (const auto& line : lines) EXPECT_THAT(line, Not(HasSubstr("CountryCode from IP:")));
    EXPECT_FALSE(contains(lines, "Couldn't connect to server"));
    const auto ev = readEvents();
    EXPECT_TRUE(std::any_of(ev.begin(), ev.end(), [](const auto& e) {
        // The event name is tested first, so "object" is looked up only on activated events. Frame
        // 0 means that the panel was there before any later frame could show the scene without it.
        return e["event"] == "activated" && e["object"] == "GDPRPanel" && e["frame"] == 0;
    })) << "the panel comes up inside the start-up scene's load";
}

// The counterpart of the first start: no input script is given, so the menu can be reached only if
// nothing waits for an answer from the player.
TEST_F(Sceneplay, PlayerOutsideTheConsentRegionGoesStraightToTheMenu) {
    const auto r = play({"--offline-geo", "US", "--seconds", "3", "Startup"});
    ASSERT_EQ(r.status, 0) << r.err;
    expectInOrder(app_test::splitLines(r.out),
                  {"CountryCode from IP: US", "CountryDetection.Locate: Located! - US, United States, North America"});
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Startup", "Menu"}));
    const auto ev = readEvents();
    EXPECT_TRUE(std::any_of(ev.begin(), ev.end(), [](const auto& e) {
        // The preference is written during the run, and the check further down reads the same
        // value back from the saved store.
        return e["event"] == "pref_set" && e["key"] == "NPA" && e["value"] == 0;
    }));
    // No object at all may be activated, which is a stricter check than looking for the consent
    // panel by name.
    EXPECT_FALSE(std::any_of(ev.begin(), ev.end(), [](const auto& e) { return e["event"] == "activated"; }));
    // Ended by time, so the store was saved.
    const auto npa = run({"prefs", "--prefs", prefs(), "get", "NPA"});
    EXPECT_EQ(npa.status, 0) << npa.err;
    EXPECT_EQ(npa.out, "0\n");
}

TEST_F(Sceneplay, CloseButtonQuitsTheRunEarlyAndTheStoreIsSaved) {
    // The age is picked half a second before the close button is pressed, so there is an answer
    // that has to survive the early end.
    const std::string script = write("close.txt", "at 0.5 click GDPRPanel/Age13\nat 1 click GDPRPanel/Close\n");
    const auto r = play({"--offline-geo", "FR", "--input", script, "--seconds", "30", "Startup"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto ev = readEvents();
    auto quit = std::find_if(ev.begin(), ev.end(), [](const auto& e) { return e["event"] == "quit"; });
    ASSERT_NE(quit, ev.end());
    // The limit of 30 seconds is only a ceiling here. The last recorded frame shows that the quit
    // ended the run and not the clock.
    EXPECT_LT(ev.back()["frame"].get<int>(), 200) << "the run stops soon after the quit";
    // Saving has to be the last thing recorded, after the quit, or changes made while closing down
    // could be lost.
    EXPECT_EQ(ev.back()["event"], "prefs_saved");
    EXPECT_EQ(run({"prefs", "--prefs", prefs(), "get", "13AGEENABLED"}).out, "1\n");
}

TEST_F(Sceneplay, MenuLinksOpenTheirPagesAndItsQuitButtonEndsTheRun) {
    // Four clicks share the time 0.3, so equal times count as being in order. The quit comes last,
    // when all the links have been followed.
    const std::string script = write("menu.txt",
                                     "at 0.2 click Policy/PrivacyPolicy\nat 0.3 click MoreGames/TovelWorld\n"
                                     "at 0.3 click MoreGames/Brunda\nat 0.3 click MoreGames/Morven\n"
                                     "at 0.3 click MoreGames/TovelHouse\nat 0.5 click Policy/Quit\n");
    const auto r = play({"--input", script, "--seconds", "30", "Menu"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(withoutSummary(r.err), "") << "every path of the script exists";
    // Other events are left out but the order is kept: one page for the policy and four for the
    // games, then the quit.
    std::vector<std::string> effects;
    for (const auto& e : readEvents()) {
        if (e["event"] == "url_opened" || e["event"] == "quit") effects.push_back(e["event"]);
    }
    EXPECT_EQ(effects,
              (std::vector<std::string>{"url_opened", "url_opened", "url_opened", "url_opened", "url_opened", "quit"}));
    // The quit is clicked at 0.5 s of a 30 second run, so the last event has to carry a low frame
    // number.
    EXPECT_LT(readEvents().back()["frame"].get<int>(), 60);
}

TEST_F(Sceneplay, PlayerCorrectsTheCountryOnTheFlagWithTheOnScreenKeyboard) {
    const auto r =
        play({"--offline-geo", "DE", "--input", "examples/correct-country.txt", "--seconds", "2", "Startup"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(withoutSummary(r.err), "");
    // The manual entry has to be processed after the first locate, and the second locate has to
    // ignore the saved DE, or the correction would be answered with the old country.
    expectInOrder(app_test::splitLines(r.out),
                  {"CountryDetection.Locate: Located! - DE, Germany, Europe", "ProcessManualInput",
                   "Locate: DE, ignoring saved data", "CountryDetection.Locate: Located! - UA, Ukraine, Europe"});
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Startup", "Menu"}));
    // The corrected country replaces the detected one in the store, so the next start would begin
    // with UA.
    EXPECT_EQ(run({"prefs", "--prefs", prefs(), "get", "CountryCode"}).out, "\"UA\"\n");
}

TEST_F(Sceneplay, AKeyboardLeftByReturnDoesNotTakeTheTypingOfALaterForm) {
    // The country is corrected with Return (the keyboard's done key is never pressed), then a
    // level's birth-date form is filled in.
    const std::string script = write("lifecycle.txt",
                                     "at 0.5 tap 30 30\nat 0.7 type ua\nat 0.8 key Return\n"
                                     "at 1.5 load BigBeach\n"
                                     "at 2.0 click UI/Form/BirthYear\nat 2.1 type 2010\nat 2.2 key Tab\n"
                                     "at 2.3 type 7\nat 2.4 click UI/Form/Ok\n");
    const auto r =
        play({"--offline-geo", "DE", "--date", "2024-06-15", "--input", script, "--seconds", "3", "Startup"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(withoutSummary(r.err), "");
    // The figures follow from the fixed date: 2024 - 2010 = 14 years and 6 - 7 = -1 months, so the
    // birthday month is still ahead and the final age is 13.
    expectInOrder(app_test::splitLines(r.out),
                  {"ProcessManualInput", "CountryDetection.Locate: Located! - UA, Ukraine, Europe", "EDAD ANNOS: 14",
                   "EDAD MESES: -1", "EDAD FINAL: 13", "Age group 3"});
}

TEST_F(Sceneplay, TypingThatReachesNothingIsReported) {
    // No field has been clicked before the typing, so there is nothing to receive it. The run
    // reports the script line by number and still ends with status 0.
    const std::string script = write("nowhere.txt", "at 0.1 type hello\n");
    const auto r = play({"--input", script, "--seconds", "0.5", "BigBeach"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("input line 1: the typed text reaches nothing"));
}

TEST_F(Sceneplay, DeviceAndAdNetworkOptionsReachTheGame) {
    // Sets the birth date through the globals and calls the calculation by name, so the "date"
    // case tests the arithmetic without the form. The case after it goes through the form and has
    // to print the same lines.
    const std::string age = write("age.txt",
                                  "at 0 global Global_Year 2010\nat 0 global Global_Months 7\n"
                                  "at 0.1 call AgeCalculation CalcularEdad CalcularEdadHoy\n");
    const struct {
        const char* what;
        std::vector<std::string> args;
        // Looked for in this order, with other lines allowed between them. The silent case lists
        // none and rests on absent alone.
        std::vector<std::string> lines;
        // A text that must not occur anywhere in the output, or "" for no such check.
        const char* absent;
    } cases[] = {
        {"default device", {"--frames", "1", "Startup"}, {"ScreenCtrl: 1280x720 @ 96 dpi"}, ""},
        {"dense screen",
         {"--dpi", "320", "--screen", "2560x1440", "--frames", "1", "Startup"},
         {"ScreenCtrl: 2560x1440 @ 320 dpi"},
         ""},
        {"date",
         {"--date", "2024-06-15", "--input", age, "--seconds", "0.5", "BigBeach"},
         {"EDAD ANNOS: 14", "EDAD MESES: -1", "EDAD FINAL: 13", "Age group 3"},
         ""},
        {"date typed into the form",
         {"--date", "2024-06-15", "--input", "examples/birth-date.txt", "--seconds", "1", "BigBeach"},
         {"EDAD ANNOS: 14", "EDAD MESES: -1", "EDAD FINAL: 13", "Age group 3"},
         "SceneActions"},
        {"served", {"--seconds", "1", "Menu"}, {"HandleInterstitialLoaded event received"}, ""},
        {"failed",
         {"--ads", "failed", "--seconds", "1", "Menu"},
         {"HandleInterstitialFailedToLoad event received with message: No fill"},
         ""},
        {"silent", {"--ads", "silent", "--seconds", "3", "Menu"}, {}, "HandleInterstitial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A store left by the case before would hold a country and answers and could change what
        // the next start prints.
        fs::remove(prefs());
        const auto r = play(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        expectInOrder(app_test::splitLines(r.out), c.lines);
        // Every string contains the empty string, so without this guard the cases that have no
        // forbidden text would fail.
        if (*c.absent != '\0') { EXPECT_THAT(r.out, Not(HasSubstr(c.absent))); }
    }
}

// One way through the ad break. The script starts in scene and is expected to finish in the scene
// named by expected.
struct AdBreakCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits.
    const char* how;
    const char* scene;
    const char* script;
    const char* expected;
};

// googletest finds this by argument-dependent lookup and prints the short name in its messages;
// for a struct without a printer it would show raw bytes.
void PrintTo(const AdBreakCase& c, std::ostream* os) { *os << c.how; }

// Adds a parameter to the existing fixture, so the helpers for running the command stay available
// to the parameterised tests.
class AdBreakRoutes : public Sceneplay, public ::testing::WithParamInterface<AdBreakCase> {};

TEST_P(AdBreakRoutes, IntoTheLevelTheSceneDataNames) {
    const AdBreakCase& c = GetParam();
    const std::string script = write("route.txt", c.script);
    const auto r = play({"--input", script, "--seconds", "5", c.scene});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto scenes = loadedScenes();
    // Stops here when there are fewer than two scenes, because size() is unsigned and the
    // subtraction below would wrap round.
    ASSERT_GE(scenes.size(), 2u);
    // Only the end of the route is fixed, since the cases begin in different scenes. From Menu to
    // the castle the list ends in AdBreak, BigCastleEvo.
    EXPECT_EQ(scenes[scenes.size() - 2], "AdBreak");
    EXPECT_EQ(scenes.back(), c.expected);
}

// Most cases press a level's button in the menu. LevelZero writes the two preferences itself and
// loads the ad break directly, which covers a level number of 0, and BackFromALevel goes the other
// way, from a level through the ad break to the main menu.
INSTANTIATE_TEST_SUITE_P(
    Levels, AdBreakRoutes,
    ::testing::Values(AdBreakCase{"House", "Menu", "at 0.1 click Levels/PlayHouse\n", "BigHouseEvo"},
                      AdBreakCase{"Town", "Menu", "at 0.1 click Levels/PlayTown\n", "BigTownEvo"},
                      AdBreakCase{"Castle", "Menu", "at 0.1 click Levels/PlayCastle\n", "BigCastleEvo"},
                      AdBreakCase{"Island", "Menu", "at 0.1 click Levels/PlayIsland\n", "BigIslandEvo"},
                      AdBreakCase{"Beach", "Menu", "at 0.1 click Levels/PlayBeach\n", "BigBeach"},
                      AdBreakCase{"LevelZero", "Menu", "at 0 pref LEVEL 0\nat 0 pref BANDERA 0\nat 0 load AdBreak\n",
                                  "BigHouseEvo"},
                      AdBreakCase{"BackFromALevel", "BigCastleEvo", "at 0.1 click UI/BackToMenu\n", "MainMenuEvo"}),
    [](const auto& param) { return std::string(param.param.how); });

// One script with movement, a key press and a changed global is played in every level. The checks
// do not stop the loop, so a single run of the test reports every scene that has a problem.
TEST_F(Sceneplay, EveryLevelScenePlaysForAWhileWithoutWarnings) {
    for (const char* scene : {"MainMenuEvo", "BigHouseEvo", "BigTownEvo", "BigCastleEvo", "BigIslandEvo", "BigBeach"}) {
        const std::string script = write("walk.txt",
                                         "at 0.2 axis Vertical 1\nat 0.5 axis Horizontal 0.5\n"
                                         "at 0.8 key Tab\nat 1.0 global Health 40\n");
        const auto r = play({"--input", script, "--seconds", "2", scene});
        EXPECT_EQ(r.status, 0) << scene << ": " << r.err;
        // With the closing summary taken off, standard error has to be empty; anything else there
        // counts as a warning.
        EXPECT_EQ(withoutSummary(r.err), "") << scene;
    }
}

// One command line that has to be refused, with its exit status and a part of the message. In the
// table below, status 2 goes with a command line that cannot be understood, and status 1 with one
// that is well formed but names something unusable, such as an unknown scene or a malformed file.
struct BadRun {
    const char* what;
    // An entry that begins with @ stands for a file or folder that the test creates, and is
    // replaced by its path.
    std::vector<std::string> args;
    int status;
    const char* message;
};

// Keeps failure messages to the case's name, as for the ad break cases.
void PrintTo(const BadRun& c, std::ostream* os) { *os << c.what; }

class BadInput : public Sceneplay, public ::testing::WithParamInterface<BadRun> {};

// Expands the placeholders, runs the command once and checks that it stopped early: the expected
// status, silence on standard output, the message on standard error and no store created.
TEST_P(BadInput, IsRefusedOnStandardErrorBeforeTheRun) {
    const BadRun& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        // Files the case needs are made in the test's folder.
        if (a == "@badline") {
            args.push_back(write("bad.txt", "# a script\nat 1 click GDPRPanel/Age16\nat 2 jump high\n"));
        } else if (a == "@disorder") {
            args.push_back(write("order.txt", "at 2 key Tab\nat 1 key Tab\n"));
        } else if (a == "@badscenes") {
            fs::create_directory(dir_ / "scenes");
            // One folder serves two cases. Startup.json breaks off in the middle and is the file
            // reported when no scene is named; Menu.json is valid JSON with an unknown component
            // class and is asked for by name.
            write("scenes/Startup.json", "{\"objects\": [ {\"id\": \"a\"");
            write("scenes/Menu.json", R"({"objects": [{"id": "ads", "components": [{"class": "NoSuchThing"}]}]})");
            args.push_back(path("scenes"));
        } else if (a == "@overlong") {
            // The byte C0 can never occur in valid UTF-8. "at 1 type " takes ten bytes, so the
            // first bad one is byte 11, counted from 1.
            args.push_back(write("overlong.txt", "at 0 type ok\nat 1 type \xC0\xAF\n"));
        } else if (a == "@utf8scenes") {
            fs::create_directory(dir_ / "scenes");
            // ED A0 80 would encode a surrogate, which UTF-8 does not allow. The ED comes after 22
            // valid bytes, hence byte 23 in the expected message.
            write("scenes/Startup.json", "{\"objects\": [{\"id\": \"a\xED\xA0\x80\"}]}");
            args.push_back(path("scenes"));
        } else if (a == "@folder") {
            fs::create_directory(dir_ / "store");
            args.push_back(path("store"));
        } else {
            args.push_back(a);
        }
    }
    // Keeps the run away from the user's own store, except where the case brings its own --prefs.
    // The two added arguments also shift the count: in "--prefs PATH --screen 12\xFFx4" the bad
    // text is argument 4, as its message says.
    if (std::find(args.begin(), args.end(), "--prefs") == args.end()) args.insert(args.begin(), {"--prefs", prefs()});
    const auto r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "") << "standard output carries log lines only";
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // A refused command must not leave a store behind, not even an empty one.
    EXPECT_FALSE(fs::exists(prefs())) << "nothing ran";
    // True only for the case that passes a folder as the store; the folder must not have been
    // replaced or moved aside.
    if (fs::exists(dir_ / "store")) {
        EXPECT_TRUE(fs::is_directory(dir_ / "store")) << "a folder given as the store stays";
    }
}

// The texts are matched as parts of the message, so some rows fix only the option's name and
// others the whole wording with its suggestion. --state-at takes two values, which explains its
// rows: "1" alone lacks the file, and in "1 s.json Menu 3" Menu is taken as the scene, so the 3 is
// left over.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        BadRun{"UnknownOption", {"--fast"}, 2, "--fast"},
        BadRun{"UnknownOptionNearAKnownOne",
               {"--seco", "1"},
               2,
               "sceneplay: unknown option '--seco' (did you mean --seconds?)"},
        BadRun{
            "UnknownPrefsAction", {"prefs", "lst"}, 2, "sceneplay: prefs: unknown command 'lst' (did you mean list?)"},
        BadRun{"UnknownConsentAction",
               {"consent", "shw"},
               2,
               "sceneplay: consent: unknown command 'shw' (did you mean show?)"},
        BadRun{"UnknownTreeScene", {"tree", "Startp"}, 1, "Unknown scene 'Startp' (did you mean Startup?)"},
        BadRun{"SceneInOtherLetterCase", {"menu"}, 1, "Unknown scene 'menu' (did you mean Menu?)"},
        BadRun{
            "StateAtWithoutItsFile", {"--state-at", "1"}, 2, "sceneplay: --state-at: 2 required SECONDS FILE missing"},
        BadRun{"StateAtWithADanglingValue",
               {"--state-at", "1", "s.json", "Menu", "3"},
               2,
               "sceneplay: unexpected argument '3'"},
        BadRun{"ScreenWithoutHeight", {"--screen", "1280x"}, 2, "--screen"},
        BadRun{"ScreenNotNumbers", {"--screen", "widexhigh"}, 2, "--screen"},
        BadRun{"DateNotADay", {"--date", "2024-02-30"}, 2, "--date"},
        BadRun{"DateBadShape", {"--date", "24-1-1"}, 2, "--date"},
        BadRun{"AdsFillUnknown", {"--ads", "sometimes"}, 2, "--ads"},
        BadRun{"DeveloperLabelsNotOnOrOff", {"--developer-labels", "yes"}, 2, "--developer-labels"},
        BadRun{"SecondsAndFrames", {"--seconds", "1", "--frames", "5"}, 2, "--frames"},
        BadRun{"NegativeSeconds", {"--seconds", "-1"}, 2, "--seconds"},
        BadRun{"SecondsNotANumber", {"--seconds", "nan"}, 2, "--seconds: expected a number of seconds"},
        BadRun{"SecondsBeyondTheFrameCount", {"--seconds", "1e300"}, 2, "--seconds: expected a number of seconds"},
        BadRun{"FramesBeyondTheRange", {"--frames", "99999999999999999999"}, 2, "--frames: expected a whole number"},
        BadRun{"DpiNotANumber", {"--dpi", "nan"}, 2, "--dpi: expected a density"},
        BadRun{"DpiZero", {"--dpi", "0"}, 2, "--dpi: expected a density"},
        BadRun{"DateNegativeYear", {"--date", "-001-01-01"}, 2, "--date"},
        BadRun{"StoreIsAFolder", {"--prefs", "@folder"}, 1, "is a folder"},
        BadRun{"CountryNotTwoLetters", {"--offline-geo", "deu"}, 2, "--offline-geo"},
        BadRun{"GeoUrlNotHttp", {"--geo-url", "ftp://geo.example/json"}, 2, "--geo-url"},
        BadRun{"DeviceRegionNotACode", {"--device-region", "de"}, 2, "--device-region"},
        BadRun{"BothGeoSources", {"--geo-url", "http://geo.example/json", "--offline-geo", "DE"}, 2, "--offline-geo"},
        BadRun{"EventsFileUnwritable",
               {"--events", "/nonexistent-folder/events.jsonl"},
               1,
               "cannot write the events file"},
        BadRun{"UnknownScene", {"Credits"}, 1, "Unknown scene 'Credits'"},
        BadRun{"MissingScript", {"--input", "no/such/script.txt"}, 1, "no/such/script.txt"},
        BadRun{"EndlessScript",
               {"--input", "/dev/zero"},
               1,
               "the input script /dev/zero is larger than the limit of 4 MiB"},
        BadRun{"MalformedScriptLine", {"--input", "@badline"}, 1, "line 3: unknown action 'jump'"},
        BadRun{"ScriptOutOfOrder", {"--input", "@disorder"}, 1, "line 2: the lines are not in time order"},
        BadRun{"MalformedSceneFile", {"--scenes", "@badscenes"}, 1, "Startup.json: not valid JSON"},
        BadRun{"ArgumentNotUtf8", {"--screen", "12\xFFx4"}, 2, "argument 4 '12\\xFFx4' is not valid UTF-8 (byte 3)"},
        BadRun{"ScriptNotUtf8", {"--input", "@overlong"}, 1, "line 2: the line is not valid UTF-8 (byte 11)"},
        BadRun{"SceneFileNotUtf8", {"--scenes", "@utf8scenes"}, 1, "Startup.json: not valid UTF-8 (byte 23)"},
        BadRun{"SceneWithUnknownClass",
               {"--scenes", "@badscenes", "Menu"},
               1,
               "Menu.json: object 'ads' field 'components': unknown class 'NoSuchThing'"}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(Sceneplay, MalformedSceneLoadedMidRunIsRefusedAndTheRunEndsSaved) {
    fs::create_directory(dir_ / "scenes");
    write("scenes/Start.json", R"({"objects": [{"id": "here"}]})");
    // 1e309 is written as valid JSON but is beyond the largest double, so the file fails on the
    // value's range and not on its syntax.
    write("scenes/Bad.json", R"({"objects": [{"id": "cube", "position": [0, 1e309, 0]}]})");
    // The preferences are written on both sides of the failed load, so their values tell whether
    // the run went on after it.
    const std::string script = write("load.txt", "at 0 pref Before 1\nat 0.5 load Bad\nat 1 pref After 2\n");
    const auto r = play({"--scenes", path("scenes"), "--input", script, "--seconds", "2", "Start"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Bad.json: object 'cube' field 'position': number out of range"));
    // The failure is also repeated on standard error, where it can be seen without reading through
    // the log lines.
    EXPECT_THAT(r.err, AllOf(HasSubstr("a scene could not be loaded: "), HasSubstr("Bad.json: object 'cube'")));
    // The refused scene must not be recorded as loaded; the run stays in Start.
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"Start"});
    EXPECT_EQ(run({"prefs", "--prefs", prefs(), "get", "Before"}).out, "1\n");
    EXPECT_EQ(run({"prefs", "--prefs", prefs(), "get", "After"}).out, "2\n");

    // The same scenes and script again: --strict changes the exit status to 1, so a calling script
    // can notice the failed load.
    const auto strict = play({"--scenes", path("scenes"), "--input", script, "--seconds", "2", "--strict", "Start"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_THAT(strict.err, HasSubstr("--strict: a scene could not be loaded"));
}

TEST_F(Sceneplay, AMalformedSceneIsNamedWithoutTheListOfScenes) {
    fs::create_directory(dir_ / "scenes");
    // The id itself is what cannot be read, so the message falls back on the object's position and
    // calls it '#0'.
    write("scenes/Bad.json", R"({"objects": [{"id": 1e309}]})");
    const auto r = play({"--scenes", path("scenes"), "Bad"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("Bad.json: object '#0' field 'id': number out of range"));
    // The scene was found and is malformed, so a list of names to choose from would point the
    // reader to the wrong problem.
    EXPECT_THAT(r.err, Not(HasSubstr("the scenes are")));
}

TEST_F(Sceneplay, CorruptStoreIsMovedAsideWithAWarningAndTheRunGoesOn) {
    write("prefs.db", "this is not a database, just text that happens to sit where the store should be");
    const auto r = play({"--offline-geo", "US", "--seconds", "1", "Startup"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = app_test::splitLines(r.out);
    ASSERT_FALSE(lines.empty());
    // The warning has to be the first line, ahead of everything the scene logs.
    EXPECT_THAT(lines[0], HasSubstr("is corrupt or unreadable"));
    EXPECT_TRUE(contains(lines, "CountryDetection.Locate: Located! - US, United States, North America"));
    // Counts by prefix, as the rest of the name is left open. Exactly one is expected, so the
    // damaged file is kept and is not moved a second time.
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++aside;
    }
    EXPECT_EQ(aside, 1);
    // A new store must have taken the old one's place and been saved, as the value can be read
    // back under the same path.
    EXPECT_EQ(run({"prefs", "--prefs", prefs(), "get", "NPA"}).out, "0\n");
}

// The steps share one store and build on each other, so their order matters: the first set creates
// it, and the later gets and lists read what was set before them.
TEST_F(Sceneplay, PrefsCommandSetsGetsAndListsTypedValues) {
    struct Step {
        std::vector<std::string> args;
        int status;
        const char* out;
    };
    // An unquoted 3 is stored as an integer, while "42" in quotes stays a string and is printed
    // with its quotes. Once LEVEL holds an integer, "castle" is refused with status 2 until --type
    // string is given, and the list then shows the new text.
    const Step steps[] = {
        {{"list"}, 1, ""},  // no store yet: said, not shown as an empty one
        {{"get", "LEVEL"}, 1, ""},
        {{"set", "LEVEL", "3"}, 0, ""},
        {{"set", "CountryCode", "FR"}, 0, ""},
        {{"set", "Code", "\"42\""}, 0, ""},
        {{"set", "BANDERA", "-1"}, 0, ""},
        {{"get", "LEVEL"}, 0, "3\n"},
        {{"get", "Code"}, 0, "\"42\"\n"},
        {{"set", "LEVEL", "castle"}, 2, ""},  // an integer key takes text only when asked to
        {{"set", "LEVEL", "castle", "--type", "string"}, 0, ""},
        {{"list"}, 0, "BANDERA -1\nCode \"42\"\nCountryCode \"FR\"\nLEVEL \"castle\"\n"},
        {{"get"}, 2, ""},
        {{"remove", "LEVEL"}, 2, ""},
    };
    for (const Step& s : steps) {
        // The subcommand comes first, then the store, then the words of the step.
        std::vector<std::string> args{"prefs", "--prefs", prefs()};
        args.insert(args.end(), s.args.begin(), s.args.end());
        const auto r = run(args);
        EXPECT_EQ(r.status, s.status) << s.args[0] << ": " << r.err;
        EXPECT_EQ(r.out, s.out) << s.args[0];
    }
}

TEST_F(Sceneplay, TheSceneAfterAStateRequestIsTheSceneToPlay) {
    // --state-at takes exactly two values, the time and the file, so the word after them has to be
    // read as the scene and not as a third value.
    const auto r = play({"--seconds", "0.5", "--state-at", "0.2", path("s.json"), "Menu"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(path("s.json"));
    // The state file names the scene that was active, which shows both that the file was written
    // and that Menu was the one played.
    EXPECT_EQ(nlohmann::json::parse(in)["scene"], "Menu");
}

TEST_F(Sceneplay, StoreDefaultsToTheGamesFolderInTheUsersDataFolder) {
    // Neither this folder nor the home folder below is created by the test, so the command has to
    // make the whole path itself. run() is used instead of play(), because --prefs would hide the
    // default.
    const std::map<std::string, std::string> env{{"XDG_DATA_HOME", path("data")}};
    ASSERT_EQ(run({"prefs", "set", "LEVEL", "2"}, env).status, 0);
    EXPECT_TRUE(fs::exists(dir_ / "data" / "gdpr_game" / "prefs.db"));
    const auto r = run({"--offline-geo", "US", "--seconds", "1", "Startup"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run({"prefs", "get", "NPA"}, env).out, "0\n") << "the run used the same store";
    // An empty XDG_DATA_HOME counts as not set, and the store then goes under .local/share in the
    // home folder.
    const std::map<std::string, std::string> home{{"XDG_DATA_HOME", ""}, {"HOME", path("home")}};
    ASSERT_EQ(run({"prefs", "set", "LEVEL", "2"}, home).status, 0);
    EXPECT_TRUE(fs::exists(dir_ / "home" / ".local" / "share" / "gdpr_game" / "prefs.db"));
}

TEST_F(Sceneplay, RealtimeRunGivesTheSameLinesAsTheDeterministicOne) {
    const auto fast = play({"--offline-geo", "US", "--frames", "20", "Startup"});
    // Both runs have to begin without a store; otherwise the second would use the saved country
    // and print different lines.
    fs::remove(prefs());
    const auto paced = play({"--offline-geo", "US", "--frames", "20", "--realtime", "Startup"});
    ASSERT_EQ(paced.status, 0) << paced.err;
    // Pacing may change only how long the run takes. Both play the same 20 frames, so their output
    // has to agree to the last character.
    EXPECT_EQ(paced.out, fast.out);
}

}  // namespace
