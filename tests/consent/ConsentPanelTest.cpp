/*
 * Tests the consent panel from its start state through taps and accept to what is left after a
 * quit. Three toggles for the ages 13 and 16 and for personalised ads each flip a 0/1 key in the
 * preferences and rewrite a label, and accept derives the age group from those keys, logs it and
 * saves. ConsentPanel loads the panel scene over a chosen store and runs one frame, so that the
 * start hooks have read the store before a test acts. Most tests use a backend that counts saves;
 * the persistence test uses a real SQLite file.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "consent/ChangeAgeTo13.h"
#include "platform/prefs/SqlitePreferencesBackend.h"
#include "platform/ui/Button.h"
#include "tests/consent/ConsentWorld.h"
#include "tests/support/TempDirectory.h"

namespace {

using consent_test::ConsentWorld;
using consent_test::Stored;
using consent_test::ToggleStart;
using Lines = std::vector<std::string>;

/// The consent panel loaded and started over a store that begins as `saved`.
class ConsentPanel : public ConsentWorld {
public:
    // `saved` goes to the base class first, so the store is filled before the scene's start hooks
    // read it. `start` sets how the toggles stand in the scene, before those hooks correct them.
    explicit ConsentPanel(Stored saved = {}, ToggleStart start = {}) : ConsentWorld(std::move(saved)) {
        const bool loaded = t.world.loadScene("Consent", consent_test::consentPanelScene(start), "test");
        EXPECT_TRUE(loaded) << t.world.lastSceneError();
        t.frames(1);  // start hooks
    }

    host::Toggle& age13() { return toggle("GDPRPanel/age13"); }
    host::Toggle& age16() { return toggle("GDPRPanel/age16"); }
    host::Toggle& npa() { return toggle("GDPRPanel/npa"); }
    std::string labelOf(const std::string& id) { return label("GDPRPanel/" + id); }
    // Clicks the scene's button instead of calling the component, so the link between the two is
    // tested as well.
    void pressAccept() { object("GDPRPanel/accept").getComponent<host::Button>()->click(); }
};

// --- Start state ---------------------------------------------------------------------------

struct StartCase {
    const char* what;
    Stored stored;
    // The ads toggle runs opposite to its key: NPA 0 shows it on and NPA 1 shows it off. A missing
    // key reads as 0, so a fresh store starts with the ages off and personalised ads on.
    bool on13, on16, onNpa;
    const char *label13, *label16, *labelNpa;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

class ConsentStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ConsentStart, ToggleStateAndLabelFollowTheStoreWithoutFlippingIt) {
    const StartCase& c = GetParam();
    // The scene sets each toggle opposite to its expected state, so that setting the state in
    // the start hook raises the value-changed event; it must not reach the component yet.
    ConsentPanel p(c.stored, ToggleStart{!c.on13, !c.on16, !c.onNpa});
    EXPECT_EQ(p.age13().isOn(), c.on13);
    EXPECT_EQ(p.age16().isOn(), c.on16);
    EXPECT_EQ(p.npa().isOn(), c.onNpa);
    EXPECT_EQ(p.labelOf("label13"), c.label13);
    EXPECT_EQ(p.labelOf("label16"), c.label16);
    EXPECT_EQ(p.labelOf("labelNpa"), c.labelNpa);
    // The start hooks may read but not write: an empty store must stay empty, without default
    // values added for missing keys.
    EXPECT_EQ(p.prefs().values(), c.stored);
    EXPECT_EQ(p.backend->saveCount(), 0);
    EXPECT_TRUE(p.t.lines().empty());
}

// At the start a label shows a short prefix and the stored number, even for a number such as 2 or
// -1. The longer "New Value" text appears after the first flip.
INSTANTIATE_TEST_SUITE_P(Store, ConsentStart,
                         ::testing::Values(StartCase{"Fresh", {}, false, false, true, "13 0", "16 0", "NPA 0"},
                                           StartCase{"AllOne",
                                                     {{"13AGEENABLED", 1}, {"16AGEENABLED", 1}, {"NPA", 1}},
                                                     true,
                                                     true,
                                                     false,
                                                     "13 1",
                                                     "16 1",
                                                     "NPA 1"},
                                           StartCase{"AllZero",
                                                     {{"13AGEENABLED", 0}, {"16AGEENABLED", 0}, {"NPA", 0}},
                                                     false,
                                                     false,
                                                     true,
                                                     "13 0",
                                                     "16 0",
                                                     "NPA 0"},
                                           // Values the game never writes: only exactly 1 (exactly 0 for NPA) counts.
                                           StartCase{"Foreign",
                                                     {{"13AGEENABLED", 2}, {"16AGEENABLED", -1}, {"NPA", 2}},
                                                     false,
                                                     false,
                                                     false,
                                                     "13 2",
                                                     "16 -1",
                                                     "NPA 2"}),
                         [](const ::testing::TestParamInfo<StartCase>& p) { return std::string(p.param.what); });

// --- Flips -----------------------------------------------------------------------------------

struct FlipCase {
    const char* what;
    const char* toggle;
    const char* label;
    const char* key;
    const char* textFor1;
    // The text for 0 ends in a space and the text for 1 does not. The labels are compared exactly,
    // so the space matters.
    const char* textFor0;
};
void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.what; }

class ConsentFlip : public ::testing::TestWithParam<FlipCase> {};

TEST_P(ConsentFlip, EveryChangeFlipsTheKeyAndRewritesTheLabelWithoutSaving) {
    const FlipCase& c = GetParam();
    // The three toggle keys are absent, so the first flip gives 1 for each toggle, including the
    // ads toggle that starts on. The stored AGEGROUP is there to show that a flip does not touch
    // it.
    ConsentPanel p(Stored{{"AGEGROUP", 3}});
    host::Toggle& toggle = p.toggle(std::string("GDPRPanel/") + c.toggle);
    // Remembered because the toggles start differently; setting this state again below is a real
    // change in each case.
    const bool startedOn = toggle.isOn();

    toggle.click();
    EXPECT_EQ(p.prefs().getInt(c.key), 1);
    EXPECT_EQ(p.labelOf(c.label), c.textFor1);

    toggle.setIsOn(toggle.isOn());  // no change, no event
    EXPECT_EQ(p.prefs().getInt(c.key), 1);

    toggle.setIsOn(startedOn);  // a change from code counts like a tap
    EXPECT_EQ(p.prefs().getInt(c.key), 0);
    EXPECT_EQ(p.labelOf(c.label), c.textFor0);

    EXPECT_EQ(p.prefs().getInt("AGEGROUP"), 3);
    EXPECT_EQ(p.backend->saveCount(), 0);
    EXPECT_TRUE(p.t.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Toggles, ConsentFlip,
                         ::testing::Values(FlipCase{"Age13", "age13", "label13", "13AGEENABLED",
                                                    "New Value : 13AGEENABLED 1", "New Value : 13AGEENABLED 0 "},
                                           FlipCase{"Age16", "age16", "label16", "16AGEENABLED",
                                                    "New Value : 16AGEENABLED 1", "New Value : 16AGEENABLED 0 "},
                                           FlipCase{"PersonalisedAds", "npa", "labelNpa", "NPA", "New Value : NPA 1",
                                                    "New Value : NPA 0 "}),
                         [](const ::testing::TestParamInfo<FlipCase>& p) { return std::string(p.param.what); });

TEST(ConsentPanelTest, PersonalisedAdsSwitchedOffAndOnAgain) {
    ConsentPanel p;
    ASSERT_TRUE(p.npa().isOn());
    p.npa().click();
    EXPECT_FALSE(p.npa().isOn());
    EXPECT_EQ(p.prefs().getInt("NPA"), 1);
    EXPECT_EQ(p.labelOf("labelNpa"), "New Value : NPA 1");
    p.pressAccept();
    // The log spells the key NAP while the preferences use NPA; the expected text has to keep that
    // spelling. The group is 2 because neither age was ticked.
    EXPECT_EQ(p.t.lines(), (Lines{"AGEGROUP2", "NAP1"}));

    p.npa().click();
    EXPECT_EQ(p.prefs().getInt("NPA"), 0);
    EXPECT_EQ(p.labelOf("labelNpa"), "New Value : NPA 0 ");
}

// A flip works from the stored number, not from the toggle's state: 0 becomes 1, while 1 and 2
// become 0. With 2 stored the toggle starts off, so the tap turns it on just as the key goes to 0,
// and the two disagree from then on.
TEST(ConsentPanelTest, FlagHoldingTwoIsFlippedToZeroWhileTheToggleTurnsOn) {
    ConsentPanel p(Stored{{"13AGEENABLED", 2}});
    ASSERT_FALSE(p.age13().isOn());
    p.age13().click();
    EXPECT_TRUE(p.age13().isOn());
    EXPECT_EQ(p.prefs().getInt("13AGEENABLED"), 0);
    EXPECT_EQ(p.labelOf("label13"), "New Value : 13AGEENABLED 0 ");
}

TEST(ConsentPanelTest, DestroyedComponentNoLongerFlips) {
    ConsentPanel p;
    // Removes the component but leaves the object and its Toggle, so the click still changes the
    // toggle. The key stays absent and the label keeps its text from the start hook, which shows
    // that the destroyed component no longer gets the event.
    p.t.world.destroy(*p.object("GDPRPanel/age13").getComponent<ChangeAgeTo13>());
    p.age13().click();
    EXPECT_FALSE(p.prefs().hasKey("13AGEENABLED"));
    EXPECT_EQ(p.labelOf("label13"), "13 0");
}

TEST(ConsentPanelTest, MissingToggleAndLabelAreReportedAndTheKeyIsLeftAlone) {
    ConsentWorld w;
    // The object has neither a Toggle nor a label, so the component has nothing to listen to and
    // nowhere to write.
    const nlohmann::json scene = {{"objects", {{{"id", "bare"}, {"components", {{{"class", "ChangeAgeTo16"}}}}}}}};
    ASSERT_TRUE(w.t.world.loadScene("Bare", scene, "test")) << w.t.world.lastSceneError();
    // Two frames but one report of each problem: the complaints must not repeat with the frames.
    w.t.frames(2);
    EXPECT_EQ(w.t.lines(), (Lines{"ChangeAgeTo16 on 'bare' finds no Toggle on its object",
                                  "ChangeAgeTo16 on 'bare' has no label in m_Text"}));
    EXPECT_FALSE(w.prefs().hasKey("16AGEENABLED"));
}

// --- Accept ----------------------------------------------------------------------------------

struct AcceptCase {
    const char* what;
    Stored stored;
    bool tap13, tap16, tapNpa;
    // 16 ticked gives group 4 whatever 13 says, otherwise 13 ticked gives 3, otherwise it is 2.
    // Ticked means a stored value of exactly 1.
    std::int32_t group;
    Lines lines;
};
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.what; }

class ConsentAccept : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(ConsentAccept, StoresTheAgeGroupLogsAndSavesOnce) {
    const AcceptCase& c = GetParam();
    // The taps come after the start hooks and flip the stored values. In BothWithdrawn each key
    // goes from 1 to 0, which leaves group 2 and NPA 0.
    ConsentPanel p(c.stored);
    if (c.tap13) p.age13().click();
    if (c.tap16) p.age16().click();
    if (c.tapNpa) p.npa().click();
    // The taps alone must not save, so that the single save counted below can be put down to
    // accept.
    ASSERT_EQ(p.backend->saveCount(), 0);

    p.pressAccept();
    EXPECT_EQ(p.prefs().getInt("AGEGROUP"), c.group);
    EXPECT_EQ(p.t.lines(), c.lines);
    EXPECT_EQ(p.backend->saveCount(), 1);
    // The save makes the flips permanent too.
    EXPECT_EQ(p.backend->lastSaved(), p.prefs().values());
}

// In Foreign16 the 2 stored for 16 does not count, so the 1 stored for 13 decides and the group is
// 3, not 4.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConsentAccept,
    ::testing::Values(
        AcceptCase{"Untouched", {}, false, false, false, 2, {"AGEGROUP2", "NAP0"}},
        AcceptCase{"Only13", {}, true, false, false, 3, {"AGEGROUP3", "NAP0"}},
        AcceptCase{"Only16", {}, false, true, false, 4, {"AGEGROUP4", "NAP0"}},
        AcceptCase{"Both", {}, true, true, false, 4, {"AGEGROUP4", "NAP0"}},
        AcceptCase{"NonPersonalised", {}, true, false, true, 3, {"AGEGROUP3", "NAP1"}},
        // Taps from stored answers: 1 becomes 0.
        AcceptCase{"BothWithdrawn",
                   {{"13AGEENABLED", 1}, {"16AGEENABLED", 1}, {"NPA", 1}},
                   true,
                   true,
                   true,
                   2,
                   {"AGEGROUP2", "NAP0"}},
        // Values the game never writes count as not set.
        AcceptCase{
            "Foreign16", {{"16AGEENABLED", 2}, {"13AGEENABLED", 1}}, false, false, false, 3, {"AGEGROUP3", "NAP0"}},
        AcceptCase{"Foreign13", {{"13AGEENABLED", 2}}, false, false, false, 2, {"AGEGROUP2", "NAP0"}},
        AcceptCase{"ForeignNpa", {{"NPA", 2}}, false, false, false, 2, {"AGEGROUP2", "NAP0"}},
        AcceptCase{"StoredNpa", {{"NPA", 1}, {"16AGEENABLED", 1}}, false, false, false, 4, {"AGEGROUP4", "NAP1"}}),
    [](const ::testing::TestParamInfo<AcceptCase>& p) { return std::string(p.param.what); });

// Accept keeps no memory of an earlier press: the second one derives the same group, logs the same
// two lines and saves again.
TEST(ConsentPanelTest, AcceptTwiceRepeatsItself) {
    ConsentPanel p;
    p.age13().click();
    p.pressAccept();
    p.pressAccept();
    EXPECT_EQ(p.prefs().getInt("AGEGROUP"), 3);
    EXPECT_EQ(p.t.lines(), (Lines{"AGEGROUP3", "NAP0", "AGEGROUP3", "NAP0"}));
    EXPECT_EQ(p.backend->saveCount(), 2);
}

TEST(ConsentPanelTest, TogglingWithoutAcceptKeepsThePreviousAgeGroup) {
    ConsentPanel p(Stored{{"AGEGROUP", 4}, {"16AGEENABLED", 1}});
    // This tap takes 16 from 1 to 0 and the next takes 13 from 0 to 1. The stored group stays at 4
    // until accept works it out again from the keys as 3.
    p.age16().click();
    p.age13().click();
    EXPECT_EQ(p.prefs().getInt("AGEGROUP"), 4);
    p.pressAccept();
    EXPECT_EQ(p.prefs().getInt("AGEGROUP"), 3);
}

// --- Persistence -----------------------------------------------------------------------------

TEST(ConsentPanelTest, ChoicesSurviveANormalQuitThoughNoHandlerSavesThem) {
    TempDirectory dir;
    const std::string path = (dir.path() / "prefs.sqlite").string();
    // Each call opens a new store on the same file, so a second store shows what has reached the
    // disk, apart from what a running world still holds in memory.
    auto storeOnFile = [&](host::Log& log) {
        return std::make_unique<host::PreferencesStore>(std::make_unique<host::SqlitePreferencesBackend>(path), log);
    };
    // A log for the stores the test opens itself. It is declared before them and so outlives them.
    host::Log quiet;
    {
        testing_support::TestWorld run;
        // The store is replaced before the scene is loaded, because the start hooks read the
        // preferences.
        run.world.setPreferences(storeOnFile(run.world.log()));
        ConsentWorld::registerComponents(run.world);
        nlohmann::json scene = consent_test::consentPanelScene();
        scene["objects"].push_back(
            {{"id", "links"}, {"components", {{{"class", "NewOpenURL"}}, {{"class", "openurl"}}}}});
        ASSERT_TRUE(run.world.loadScene("Consent", scene, "test")) << run.world.lastSceneError();
        run.frames(1);
        for (const char* id : {"GDPRPanel/age13", "GDPRPanel/age16", "GDPRPanel/npa"})
            run.world.findByPath(id)->getComponent<host::Toggle>()->click();
        host::GameObject& links = *run.world.findByPath("links");
        run.world.sendMessage(links, "OpenPPURLNow");
        run.world.sendMessage(links, "CloseAppNow");
        run.world.sendMessage(links, "OpenPaidApp");
        // The quit is only requested at this point. The world goes on until shutdown() below,
        // which lets the test look at the file in between.
        EXPECT_TRUE(run.world.app().quitRequested());

        // Nothing has reached the file yet.
        EXPECT_TRUE(storeOnFile(quiet)->keys().empty());

        // The file was empty just before and holds the three flips once this world has shut down
        // and been destroyed, without accept or another handler having saved them.
        run.world.shutdown();
    }
    const auto after = storeOnFile(quiet);
    EXPECT_EQ(after->getInt("13AGEENABLED"), 1);
    EXPECT_EQ(after->getInt("16AGEENABLED"), 1);
    EXPECT_EQ(after->getInt("NPA"), 1);
    // Accept was never pressed, so the run leaves the answers behind but no age group.
    EXPECT_FALSE(after->hasKey("AGEGROUP"));

    // The next run's panel starts from them.
    testing_support::TestWorld next;
    next.world.setPreferences(storeOnFile(next.world.log()));
    ConsentWorld::registerComponents(next.world);
    ASSERT_TRUE(next.world.loadScene("Consent", consent_test::consentPanelScene(), "test"));
    next.frames(1);
    EXPECT_TRUE(next.world.findByPath("GDPRPanel/age13")->getComponent<host::Toggle>()->isOn());
    EXPECT_TRUE(next.world.findByPath("GDPRPanel/age16")->getComponent<host::Toggle>()->isOn());
    // The stored 1 turns the ads toggle off, opposite to the two age toggles, whose 1 turns them
    // on.
    EXPECT_FALSE(next.world.findByPath("GDPRPanel/npa")->getComponent<host::Toggle>()->isOn());
    EXPECT_EQ(next.world.findByPath("GDPRPanel/labelNpa")->getComponent<host::Text>()->text(), "NPA 1");
}

}  // namespace
