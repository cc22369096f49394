// Looks at a run from the outside as a maker would: state snapshots, the scene tree, the
// classes, log lines in the events file, hints for wrong names and --strict.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

// Gives a test one folder for its scripts, store and snapshots, runs the program as a process of
// its own, and finds objects and components in the JSON that the run left behind.
class GameFromOutside : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // a run is given the path. An older file of the same name is replaced, which the loops
        // below rely on.
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    // Passes the arguments as they are, without the store and country that play() adds.
    app_test::ProcessResult run(std::vector<std::string> args) { return app_test::runProcess(SCENEPLAY_PATH, args); }
    /// A run with a fresh store in the test's folder and the country answered as DE.
    app_test::ProcessResult play(std::vector<std::string> args) {
        // Put in front so that a scene name or a command among the test's own arguments still
        // comes after the options. The store's path is the same for every call in one test, so a
        // second call starts from what the first one saved unless the test removes the file.
        args.insert(args.begin(), {"--prefs", path("prefs.db"), "--offline-geo", "DE"});
        return run(args);
    }
    json state(const std::string& name) const {
        std::ifstream in(path(name));
        // If the run wrote no snapshot, the input is empty and parse throws, which fails the test.
        return json::parse(in);
    }
    // Returns a pointer into the snapshot, or null if no object has that path. The snapshot must
    // outlive the pointer, so callers keep it in a named variable and do not pass the result of
    // state() directly.
    static const json* object(const json& snapshot, const std::string& objectPath) {
        for (const json& o : snapshot["objects"]) {
            if (o["path"] == objectPath) return &o;
        }
        return nullptr;
    }
    // Returns the first component of the class on that object. Null means that either the object
    // or the component is missing.
    static const json* component(const json& snapshot, const std::string& objectPath, const std::string& cls) {
        const json* o = object(snapshot, objectPath);
        if (o == nullptr) return nullptr;
        for (const json& c : (*o)["components"]) {
            if (c["class"] == cls) return &c;
        }
        return nullptr;
    }

    TempDirectory temp_{"outside-test"};
    // Must stay below temp_: members are initialised in the order they are declared, and this one
    // reads temp_.
    const fs::path dir_ = temp_.path();
};

TEST_F(GameFromOutside, HeldAxesMoveAndTurnThePlayerAsTheControllerComputes) {
    // 30 frames of 1/60 s between the snapshots: "Vertical" moves 4 units a second along the
    // player's facing, "Horizontal" turns 200 degrees a second.
    struct Case {
        const char* axis;
        float dz;
        float dyaw;
    };
    // Half a second gives 4 * 0.5 = 2 units or 200 * 0.5 = 100 degrees. Each case also expects no
    // change in the other quantity, so an axis that both moved and turned the player would fail.
    for (const Case& c : {Case{"Vertical", 2.0f, 0.0f}, Case{"Horizontal", 0.0f, 100.0f}}) {
        // The axis is set at 0.5 s and not released, so it is already held at the first snapshot
        // and the whole span from 1 s to 1.5 s counts.
        const std::string script =
            write("axes.txt", "at 0 load BigHouseEvo\nat 0.5 axis " + std::string(c.axis) + " 1\n");
        const auto r = play({"--input", script, "--seconds", "3", "--state-at", "1", path("a.json"), "--state-at",
                             "1.5", path("b.json")});
        ASSERT_EQ(r.status, 0) << r.err;
        const json a = state("a.json"), b = state("b.json");
        EXPECT_EQ(a["scene"], "BigHouseEvo");
        // The distances below hold for exactly 30 frames, so the count is checked first.
        EXPECT_EQ(b["frame"].get<int>() - a["frame"].get<int>(), 30);
        const json* pa = object(a, "Player");
        const json* pb = object(b, "Player");
        ASSERT_TRUE(pa != nullptr && pb != nullptr);
        // The shift is expected in z with x unchanged, which holds only while the player faces
        // along z in this scene.
        EXPECT_NEAR((*pb)["worldPosition"][2].get<float>() - (*pa)["worldPosition"][2].get<float>(), c.dz, 1e-3)
            << c.axis;
        EXPECT_NEAR((*pb)["worldPosition"][0].get<float>(), (*pa)["worldPosition"][0].get<float>(), 1e-3) << c.axis;
        // A plain difference of angles, so the yaw must not wrap around between the two snapshots.
        EXPECT_NEAR((*pb)["euler"][1].get<float>() - (*pa)["euler"][1].get<float>(), c.dyaw, 1e-2) << c.axis;
    }
}

TEST_F(GameFromOutside, HealthSetsTheWidthOfTheBar) {
    struct Case {
        const char* health;
        float width;
    };
    // The bar is 2 wide for each point of health: 50 gives 100, and 0 gives an empty bar, not a
    // missing one. The height stays 20.
    for (const Case& c : {Case{"100", 200.0f}, Case{"50", 100.0f}, Case{"0", 0.0f}}) {
        const std::string script =
            write("health.txt", "at 0 load BigHouseEvo\nat 0.5 global Health " + std::string(c.health) + "\n");
        const auto r = play({"--input", script, "--seconds", "2", "--state-at", "1", path("s.json")});
        ASSERT_EQ(r.status, 0) << r.err;
        const json s = state("s.json");
        const json* bar = component(s, "UI/HealthBar/Foreground", "Image");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ((*bar)["state"]["sizeDelta"], json::array({c.width, 20.0f})) << c.health;
        // The fields carry the current size as well. All three cases load the same scene, so a
        // value copied from the scene file could not match three different widths.
        EXPECT_EQ((*bar)["fields"]["sizeDelta"], (*bar)["state"]["sizeDelta"]);
    }
}

TEST_F(GameFromOutside, ConsentToggleLabelsReadLetterForLetter) {
    // Each snapshot has the same time as the click written above it and must already show that
    // click's result: NPA 1 after the first click, NPA 0 after the second.
    const std::string script =
        write("npa.txt", "at 1 click GDPRPanel/PersonalisedAds\nat 1 state " + path("off.json") +
                             "\nat 2 click GDPRPanel/PersonalisedAds\nat 2 state " + path("on.json") + "\n");
    const auto r = play({"--input", script, "--seconds", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json off = state("off.json"), on = state("on.json");
    const json* toggleOff = component(off, "GDPRPanel/PersonalisedAds", "Toggle");
    const json* toggleOn = component(on, "GDPRPanel/PersonalisedAds", "Toggle");
    ASSERT_TRUE(toggleOff != nullptr && toggleOn != nullptr);
    // Only the change is checked, so the test does not depend on whether the toggle starts on or
    // off.
    EXPECT_NE((*toggleOff)["state"]["isOn"], (*toggleOn)["state"]["isOn"]);
    const json* labelOff = component(off, "GDPRPanel/PersonalisedAds/Value", "Text");
    const json* labelOn = component(on, "GDPRPanel/PersonalisedAds/Value", "Text");
    ASSERT_TRUE(labelOff != nullptr && labelOn != nullptr);
    EXPECT_EQ((*labelOff)["state"]["text"], "New Value : NPA 1");
    // The space at the end belongs to the label, and the text for 1 has none. Trimming or unifying
    // the two would break the match.
    EXPECT_EQ((*labelOn)["state"]["text"], "New Value : NPA 0 ");
    // The store as the snapshot shows it: written, not yet saved.
    bool found = false;
    // The checks in this loop run only for the NPA entry. Without the found flag, a snapshot that
    // lacks the entry would pass unchecked.
    for (const json& p : on["prefs"]) {
        if (p["key"] != "NPA") continue;
        found = true;
        EXPECT_EQ(p["type"], "int");
        EXPECT_EQ(p["value"], 0);
        EXPECT_EQ(p["saved"], false);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(on["schema"], 1);
}

TEST_F(GameFromOutside, ATapOnTheInterstitialsCloseButtonClosesItAsThePlayersCloseDoes) {
    const std::string script =
        write("close.txt", "at 0.8 click Levels/PlayHouse\nat 1.3 state " + path("shown.json") +
                               "\nat 1.4 tap 1240 40\nat 1.5 state " + path("closed.json") + "\n");
    // Starts in Menu, where the level button is. The run stops at 2.5 s, but an ad opened after
    // the click at 0.8 s would not close by itself before 3.8 s, so the close event has to come
    // from the tap.
    const auto r = play({"--input", script, "--seconds", "2.5", "Menu"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json shown = state("shown.json")["ads"]["interstitial"];
    ASSERT_TRUE(shown.is_object()) << state("shown.json")["ads"];
    const json close = shown["closeButton"];
    // The rectangle is x, y, width and height. Its centre is 1212 + 28 = 1240 and 12 + 28 = 40,
    // the point the script taps, so a moved button needs a new tap as well.
    EXPECT_EQ(close, json::array({1212, 12, 56, 56}));
    EXPECT_EQ(state("closed.json")["ads"]["interstitial"], nullptr);
    const auto lines = app_test::splitLines(r.out);
    // The search for the close event starts at the open event, so the order is checked too. If the
    // open event is missing, the second search has an empty range and the test fails as well.
    const auto opened = std::find(lines.begin(), lines.end(), "HandleInterstitialOpened event received");
    EXPECT_NE(std::find(opened, lines.end(), "HandleInterstitialClosed event received"), lines.end())
        << "the ad's own close comes 3 s after it opened, in the level";
}

TEST_F(GameFromOutside, TheSnapshotListsTheKeyboardsKeysWhereTheyAreDrawn) {
    // The point 30, 30 lies inside the country flag, which at 96 dpi covers x 10 to 66 and y 10 to
    // 52. Tapping it opens the keyboard.
    const std::string script = write("keys.txt", "at 0.5 tap 30 30\nat 0.6 state " + path("open.json") +
                                                     "\nat 0.7 state " + path("typed.json") + "\n");
    // The keys' centres, found in the first snapshot, are tapped in a second run.
    auto r = play({"--input", script, "--seconds", "0.8"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json keyboard = state("open.json")["keyboard"];
    ASSERT_EQ(keyboard["open"], true);
    std::string taps;
    // The order matters: the keys type the code NO, and Done confirms it.
    for (const char* wanted : {"N", "O", "Done"}) {
        bool found = false;
        for (const json& key : keyboard["keys"]) {
            if (key["key"] != wanted) continue;
            found = true;
            const json& rect = key["rect"];
            // Taps the middle of the key: a rectangle of 100, 200, 40, 60 would give 120, 230. All
            // taps share the time 0.6, so getting NO and not ON depends on lines with equal times
            // being applied in the order they are written.
            taps += "at 0.6 tap " + std::to_string(rect[0].get<double>() + rect[2].get<double>() / 2) + " " +
                    std::to_string(rect[1].get<double>() + rect[3].get<double>() / 2) + "\n";
        }
        EXPECT_TRUE(found) << wanted;
    }
    EXPECT_EQ(keyboard["keys"].size(), 39u);
    // Opens the keyboard with the same tap at the same time as the first run, so that the measured
    // rectangles still apply.
    r = play({"--input", write("tap.txt", "at 0.5 tap 30 30\n" + taps), "--seconds", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("CountryDetection.Locate: Located! - NO, Norway, Europe"));
}

TEST_F(GameFromOutside, CountryPanelDrawListScalesWithTheDensity) {
    struct Case {
        const char* dpi;
        const char* flag;
        json screenRect;
    };
    // The scale is not 320 / 96: at 320 dpi every number of the rectangle is doubled, such as 56
    // to 112, and the texture comes from the 200percent folder to match.
    const Case cases[] = {
        {"96", "100percent/flags/DE", json::array({10, 10, 56, 42})},
        {"320", "200percent/flags/DE", json::array({20, 20, 112, 84})},
    };
    for (const Case& c : cases) {
        // Without this the second density would start from the store the first run saved and not
        // from a first start.
        fs::remove(path("prefs.db"));
        const auto r = play({"--dpi", c.dpi, "--seconds", "3", "--state-at", "2.5", path("gui.json")});
        ASSERT_EQ(r.status, 0) << r.err;
        const json s = state("gui.json");
        EXPECT_EQ(s["dpi"], std::atoi(c.dpi));
        bool flag = false, label = false;
        for (const json& d : s["gui"]) {
            if (d["kind"] == "Texture" && d["texture"] == c.flag) {
                flag = true;
                EXPECT_EQ(d["screenRect"], c.screenRect) << c.dpi;
            }
            // No locale names a language: the player in Germany reads German.
            if (d["kind"] == "Label" && d["text"] == "Deutschland, Europa") label = true;
        }
        EXPECT_TRUE(flag) << c.dpi;
        EXPECT_TRUE(label) << c.dpi;
    }
}

TEST_F(GameFromOutside, SnapshotFieldsCanBePastedBackIntoASceneFile) {
    // Each component's fields, as written, build the same component again.
    const auto r = play({"--seconds", "1", "--state-at", "0.5", path("s.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    const json s = state("s.json");
    json scene{{"objects", json::array()}};
    for (const json& o : s["objects"]) {
        // The copy identifies objects by id, so those without one are left out.
        if (o["id"].is_null()) continue;
        json components = json::array();
        for (const json& c : o["components"])
            components.push_back({{"class", c["class"]}, {"enabled", c["enabled"]}, {"fields", c["fields"]}});
        json copy{{"id", o["id"]},         {"name", o["name"]},         {"tag", o["tag"]},
                  {"active", o["active"]}, {"position", o["position"]}, {"euler", o["euler"]},
                  {"scale", o["scale"]},   {"components", components}};
        // An object at the top gets no parent key at all, not one that holds null.
        if (!o["parent"].is_null()) copy["parent"] = o["parent"];
        scene["objects"].push_back(copy);
    }
    fs::create_directory(path("scenes"));
    std::ofstream(path("scenes/Copy.json")) << scene.dump();
    // The folder holds nothing but the copy. Reading a scene refuses unknown classes, fields and
    // ids with status 1, so status 0 shows that the written fields were accepted.
    const auto tree = run({"--scenes", path("scenes"), "tree", "Copy"});
    EXPECT_EQ(tree.status, 0) << tree.err;
    EXPECT_THAT(tree.out, HasSubstr("GDPRPanel/Age16  Toggle, ChangeAgeTo16"));
}

TEST_F(GameFromOutside, TreeAndClassesDescribeTheShippedScenes) {
    const auto tree = run({"tree", "Startup"});
    ASSERT_EQ(tree.status, 0) << tree.err;
    const auto lines = app_test::splitLines(tree.out);
    // Whole lines are compared, so the indentation counts: two spaces a level, none for GDPRPanel,
    // two for its child Age16 and four for Value below that.
    EXPECT_THAT(lines, ::testing::Contains("GDPRPanel  ConsentGate, NewOpenURL, Canvas"));
    EXPECT_THAT(lines, ::testing::Contains("  GDPRPanel/Age16  Toggle, ChangeAgeTo16, UiRect"));
    EXPECT_THAT(lines, ::testing::Contains("    GDPRPanel/Age16/Value  Text, UiRect"));

    // Without a scene name, the scenes are printed together, each tree under a heading with its
    // name.
    const auto all = run({"tree"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_THAT(all.out, HasSubstr("BigHouseEvo:\n"));
    EXPECT_THAT(all.out, HasSubstr("    UI/HealthBar/Foreground  Image\n"));

    const auto classes = run({"classes", "Toggle"});
    ASSERT_EQ(classes.status, 0) << classes.err;
    // Compared as a whole, so a new field, a changed default or another order in Toggle has to be
    // followed here.
    EXPECT_EQ(classes.out,
              "Toggle\n"
              "  field selectOnDown: component reference = null\n"
              "  field isOn: bool = false\n"
              "  operation Toggle\n");
    const auto every = run({"classes"});
    EXPECT_THAT(every.out, HasSubstr("SceneActions\n"));
    // An operation that takes an argument shows the argument's type in brackets, while one
    // without, such as Toggle above, stands alone.
    EXPECT_THAT(every.out, HasSubstr("  operation LoadScene (string)\n"));
}

TEST_F(GameFromOutside, WrongNamesAreAnsweredWithTheNearestOnes) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Each script has one mistake, so the hint can be tied to it: here the component's name, next
    // the operation's name, and last an object path without its parent.
    const std::string call = write("call.txt", "at 0 call GDPRPanel/Accept AcceptButon CallAcceptButton\n");
    const std::string op = write("op.txt", "at 0 call GDPRPanel/Accept AcceptButton CallAccept\n");
    const std::string click = write("click.txt", "at 1 click PrivacyPolicy\n");
    // A call with a wrong component or operation fails the run. A click on a path that does not
    // exist only prints the hint and leaves the status 0, unless --strict is given.
    const Case cases[] = {
        {{"Strtup"}, 1, "the scenes are AdBreak, AnimationDemo, BigBeach"},
        {{"tree", "Nowhere"}, 1, "PrivacyChoices and Startup"},
        {{"classes", "Toggel"}, 1, "did you mean Toggle"},
        {{"--input", call, "--seconds", "1"}, 1, "did you mean AcceptButton"},
        {{"--input", op, "--seconds", "1"}, 1, "did you mean CallAcceptButton"},
        {{"--input", click, "--seconds", "2"}, 0, "did you mean GDPRPanel/PrivacyPolicy"},
    };
    for (const Case& c : cases) {
        // The store and country options also precede tree and classes here, so those commands have
        // to accept them.
        const auto r = play(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args[0];
    }
}

TEST_F(GameFromOutside, SceneFilesWithWrongNamesAreAnsweredWithTheNearestOnes) {
    struct Case {
        const char* component;
        const char* message;
    };
    // The object around each case has the id "button", so "buton" is one letter away from a real
    // id. The last case has the right target and component, so that the check gets as far as the
    // operation.
    const Case cases[] = {
        {R"({"class": "Toggel"})", "unknown class 'Toggel' (did you mean Toggle?)"},
        {R"({"class": "Toggle", "fields": {"isOnn": true}})", "unknown field (did you mean isOn?)"},
        {R"({"class": "Button", "fields": {"onClick": [{"target": "buton", "operation": "Click"}]}})",
         "unknown object id 'buton' (did you mean button?)"},
        {R"({"class": "Button", "fields": {"onClick": [{"target": "button", "component": "Button", "operation": "Clik"}]}})",
         "Button has no operation 'Clik' (did you mean Click?)"},
    };
    fs::create_directory(path("scenes"));
    for (const Case& c : cases) {
        std::ofstream(path("scenes/Bad.json"))
            << R"({"objects": [{"id": "button", "components": [)" << c.component << "]}]}";
        // Listing the tree is enough to find these mistakes, so a maker need not play the scene.
        const auto r = run({"--scenes", path("scenes"), "tree", "Bad"});
        EXPECT_EQ(r.status, 1) << c.component;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.component;
    }
}

TEST_F(GameFromOutside, StrictMakesAnActionThatCannotBeAppliedAnError) {
    const std::string script = write("miss.txt", "at 1 click GDPRPanel/Nothing\n");
    const auto lenient = play({"--input", script, "--seconds", "2"});
    EXPECT_EQ(lenient.status, 0);
    const auto strict = play({"--input", script, "--seconds", "2", "--strict"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_THAT(strict.err, HasSubstr("no object at 'GDPRPanel/Nothing'"));
    // A state file that cannot be written, or whose time is never reached, is an error even
    // without --strict.
    const auto nowhere = play({"--seconds", "1", "--state-at", "0.5", path("no/such/folder/s.json")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_THAT(nowhere.err, HasSubstr("cannot write the state file"));
    const auto late = play({"--seconds", "1", "--state-at", "5", path("late.json")});
    EXPECT_EQ(late.status, 1);
    EXPECT_THAT(late.err, HasSubstr("the run ended before 5 s: no state file"));
    EXPECT_FALSE(fs::exists(path("late.json")));
    const std::string good = write("good.txt", "at 1 click GDPRPanel/Age16\n");
    // The counterpart: a click that finds its object passes under --strict, so the option alone
    // does not fail a run.
    EXPECT_EQ(play({"--input", good, "--seconds", "2", "--strict"}).status, 0);
}

TEST_F(GameFromOutside, LogLinesGoIntoTheEventsInOrderAndStandardOutputStaysTheLog) {
    const auto r = play({"--seconds", "12", "--events", path("e.jsonl"), "--input",
                         write("s.txt", "at 1.0 click GDPRPanel/Age16\nat 2.0 click GDPRPanel/Accept\n")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(path("e.jsonl"));
    std::vector<std::string> logged;
    std::string line;
    bool sawScene = false;
    while (std::getline(in, line)) {
        const json e = json::parse(line);
        ASSERT_TRUE(e.contains("frame") && e.contains("time")) << line;
        // Milliseconds at most, no float noise.
        const double t = e["time"].get<double>();
        // Rounding to three places must change nothing: 1.235 passes, while 1.2345 would become
        // 1.235 and fail.
        EXPECT_DOUBLE_EQ(t, std::round(t * 1000.0) / 1000.0) << line;
        // Numbers carry no float noise (strings, such as consent bit strings, may hold zeros).
        for (const auto& [key, value] : e.items()) {
            // Catches values such as 0.30000000000000004, where a sum in binary leaves a run of
            // zeros in the written number.
            if (value.is_number()) { EXPECT_EQ(value.dump().find("0000"), std::string::npos) << key << " in " << line; }
        }
        if (e["event"] == "scene_loaded") sawScene = true;
        if (e["event"] == "log") {
            EXPECT_TRUE(e["level"] == "info" || e["level"] == "warning");
            logged.push_back(e["text"]);
        }
    }
    EXPECT_TRUE(sawScene);
    // Equal lists mean that each line on standard output has its log event, in the same order, and
    // that nothing else is printed there. The closing summary is therefore looked for on standard
    // error.
    EXPECT_EQ(logged, app_test::splitLines(r.out));
    // At 60 frames a second, 12 s make 720 frames. The two clicks take the run out of the consent
    // panel, so its last scene is Menu.
    EXPECT_THAT(r.err, HasSubstr("sceneplay: ran Menu (last scene), 720 frames, 12 s of game time; store " +
                                 path("prefs.db") + " saved; events " + path("e.jsonl")));
}

TEST_F(GameFromOutside, SmallConveniences) {
    const auto version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.out, HasSubstr("sceneplay "));
    const auto help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* shown : {"default: today", "96", "1280x720", "served", "FILE", "URL"})
        EXPECT_THAT(help.out, HasSubstr(shown));
    // An empty value is refused, not taken as "not given" (an empty --offline-geo would go online).
    for (const char* option : {"--offline-geo", "--geo-url", "--date", "--prefs", "--input", "--events", "--scenes"}) {
        // Uses run(), because play() would already supply a store and a country. Status 2 marks a
        // wrong option, as opposed to 1 for a run that failed.
        const auto empty = run({option, "", "--seconds", "0"});
        EXPECT_EQ(empty.status, 2) << option;
        EXPECT_THAT(empty.err, HasSubstr("expected a value, got ''")) << option;
    }
    // A lower-case country code is taken as upper case.
    const auto lower = run({"--prefs", path("p.db"), "--offline-geo", "de", "--seconds", "3"});
    EXPECT_EQ(lower.status, 0) << lower.err;
    EXPECT_THAT(lower.out, HasSubstr("CountryCode from IP: DE"));
}

}  // namespace
