// The framework's consent keys after each consent scenario, through the built sceneplay command.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets its own temporary directory. The preferences file in it survives from one run to
// the next within a test, so a second play starts from the decision the first one stored.
class ConsentKeys : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Leaves the exit status to the caller, because some tests expect the command to fail.
    app_test::ProcessResult run(const std::vector<std::string>& args) {
        return app_test::runProcess(SCENEPLAY_PATH, args);
    }

    /// A run from `scene` with the test's store and events file and these input lines.
    /// The run's log lines.
    std::vector<std::string> play(const std::string& country, const std::vector<std::string>& input, double seconds,
                                  const std::string& scene = "Startup", std::vector<std::string> extra = {},
                                  const std::string& date = "2026-12-23") {
        // Opening the file truncates it, so clicks from an earlier play in the same test do not
        // carry over.
        std::ofstream script(path("input.txt"));
        for (const auto& line : input) script << line << '\n';
        // Closed by hand so that the lines are flushed before the child process reads them; the
        // destructor would run only after the process had finished.
        script.close();
        std::vector<std::string> args{"--prefs",       path("prefs.db"),  "--events",  path("events.jsonl"),
                                      "--offline-geo", country,           "--date",    date,
                                      "--input",       path("input.txt"), "--seconds", std::to_string(seconds)};
        // Extra options go in before the scene, which stays the last argument.
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(scene);
        const auto r = run(args);
        // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and does not
        // compile in a function that returns one. After a failed run the log lines are still
        // returned.
        EXPECT_EQ(r.status, 0) << r.err;
        // Apart from the summary, stderr has to be empty, so even a warning in a run that exits
        // with 0 fails the test.
        EXPECT_EQ(app_test::withoutSummary(r.err), "");
        return app_test::splitLines(r.out);
    }

    /// The scenes the last run loaded, in order.
    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        std::ifstream in(path("events.jsonl"));
        std::string line;
        while (std::getline(in, line)) {
            auto e = nlohmann::json::parse(line);
            if (e["event"] == "scene_loaded") out.push_back(e["scene"]);
        }
        return out;
    }

    // Reads the recorded decisions through the command itself, one JSON object per output line and
    // in the order printed. Tests take back() as the latest decision.
    std::vector<nlohmann::json> history() {
        const auto r = run({"consent", "history", "--prefs", path("prefs.db")});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<nlohmann::json> out;
        for (const std::string& line : app_test::splitLines(r.out)) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    /// The store as `prefs list` prints it.
    std::map<std::string, nlohmann::json> store() {
        const auto r = run({"prefs", "--prefs", path("prefs.db"), "list"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<std::string, nlohmann::json> out;
        for (const std::string& line : app_test::splitLines(r.out)) {
            const auto space = line.find(' ');
            // Splits at the first space only, so a value that contains spaces stays whole. A line
            // "AGEGROUP 4" becomes the key AGEGROUP with the JSON number 4.
            out[line.substr(0, space)] = nlohmann::json::parse(line.substr(space + 1));
        }
        return out;
    }

    /// The interstitial requests of the last run.
    std::vector<nlohmann::json> loads() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(path("events.jsonl"));
        std::string line;
        while (std::getline(in, line)) {
            auto e = nlohmann::json::parse(line);
            // The default value lets an event without a "call" field simply not match instead of
            // throwing.
            if (e["event"] == "ad_call" && e.value("call", "") == "loadAd") out.push_back(e);
        }
        return out;
    }

    // Has to be declared before dir_, which is initialised from it; members are initialised in
    // declaration order.
    TempDirectory temp_{"consent-keys"};
    const fs::path dir_ = temp_.path();
};

// One combination of panel toggles with the result it must lead to. The three flags say which
// toggles are clicked before Accept, not the state they end in.
struct Scenario {
    const char* country;
    bool age13, age16, refuse;
    // Expected AGEGROUP: 2 with neither age toggle clicked, 3 with age13 alone, and 4 whenever
    // age16 is clicked, with or without age13.
    int ageGroup;
    const char* purposes;  // all 0: below the country's age of digital consent, nothing granted
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Scenario. Without it a failing case would be printed as raw bytes.
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.country << ", 13 " << s.age13 << ", 16 " << s.age16 << ", refused " << s.refuse;
}

class EachScenario : public ConsentKeys, public ::testing::WithParamInterface<Scenario> {};

TEST_P(EachScenario, LeavesTheStringAndKeysTheChoicesGrantAndTheAdRequestsCarryThem) {
    const Scenario& s = GetParam();
    std::vector<std::string> input;
    if (s.age13) input.push_back("at 1.0 click GDPRPanel/Age13");
    if (s.age16) input.push_back("at 1.1 click GDPRPanel/Age16");
    // Personalised ads start switched on in this panel, so a single click refuses them.
    if (s.refuse) input.push_back("at 1.2 click GDPRPanel/PersonalisedAds");
    input.push_back("at 2.0 click GDPRPanel/Accept");
    // Runs two seconds past Accept, which gives the menu time to load and request the interstitial
    // that loads() looks for below.
    play(s.country, input, 4);
    // Character n stands for purpose n, so "11000010110" grants purposes 1, 2, 7, 9 and 10, and
    // "11110010110" adds 3 and 4. A single 1 is enough to count as granted.
    const bool granted = std::string(s.purposes) != "00000000000";

    // Not const, because operator[] is used for the lookups. A missing key is inserted as a JSON
    // null, which fails its comparison instead of throwing.
    auto keys = store();
    EXPECT_EQ(keys["AGEGROUP"], s.ageGroup);
    EXPECT_EQ(keys["IABTCF_gdprApplies"], 1);
    EXPECT_EQ(keys["IABTCF_CmpSdkID"], 4095);
    EXPECT_EQ(keys["IABTCF_CmpSdkVersion"], 1);
    EXPECT_EQ(keys["IABTCF_PolicyVersion"], 4);
    EXPECT_EQ(keys["IABTCF_PublisherCC"], "AA");
    EXPECT_EQ(keys["IABTCF_PurposeOneTreatment"], 0);
    EXPECT_EQ(keys["IABTCF_UseNonStandardTexts"], 0);
    EXPECT_EQ(keys["IABTCF_PurposeConsents"], s.purposes);
    EXPECT_EQ(keys["IABTCF_PurposeLegitimateInterests"], "00000000000");
    EXPECT_EQ(keys["IABTCF_SpecialFeaturesOptIns"], "00");
    // 754 zeros followed by a 1 put the only consent at position 755, the vendor number that
    // consent show prints further down.
    EXPECT_EQ(keys["IABTCF_VendorConsents"], granted ? std::string(754, '0') + "1" : "");
    EXPECT_EQ(keys["BELOWCONSENTAGE"], granted ? 0 : 1);
    EXPECT_EQ(keys["IABTCF_VendorLegitimateInterests"], "");
    const std::string tc = keys["IABTCF_TCString"];
    // The segments are base64url without padding, so an equals sign must not appear.
    EXPECT_THAT(tc, Not(HasSubstr("=")));

    // The menu's interstitial is asked for under the string just written.
    const auto requests = loads();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back()["tcString"], tc);
    EXPECT_EQ(requests.back()["gdprApplies"], 1);

    const auto shown = run({"consent", "show", "--prefs", path("prefs.db")});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The day comes from play's default date argument. Changing that default breaks this check and
    // the deviceTime check in the history test.
    EXPECT_THAT(shown.out, HasSubstr("Created 2026-12-23 00:00:00 UTC"));
    EXPECT_THAT(shown.out, HasSubstr(granted ? "Vendors consented to: 755\n" : "Vendors consented to: none\n"));
    // Purposes 3 and 4 need the 16 toggle as well as no refusal. Sweden with only age13 is granted
    // consent, yet its "11000010110" leaves both out.
    const bool personalised = s.age16 && !s.refuse;
    EXPECT_EQ(shown.out.find("  3 Create profiles for personalised advertising\n") != std::string::npos, personalised);
    EXPECT_EQ(shown.out.find("  4 Use profiles to select personalised advertising\n") != std::string::npos,
              personalised);
    EXPECT_EQ(shown.out.find("  10 Develop and improve services\n") != std::string::npos, granted);
    // Below the age, every request is non-personalised and tagged as under age.
    EXPECT_EQ(requests.back()["extras"] == nlohmann::json::parse(R"([["npa","1"]])"), s.refuse || !granted);
}

// The eight German rows cover each combination of the three toggles. The Swedish rows leave age16
// off, to show that the 13 toggle alone decides there.
INSTANTIATE_TEST_SUITE_P(Toggles, EachScenario,
                         // Germany's age is 16: without "16 or older" nothing is granted. Sweden's is 13.
                         ::testing::Values(Scenario{"DE", false, false, false, 2, "00000000000"},
                                           Scenario{"DE", false, false, true, 2, "00000000000"},
                                           Scenario{"DE", true, false, false, 3, "00000000000"},
                                           Scenario{"DE", true, false, true, 3, "00000000000"},
                                           Scenario{"DE", false, true, false, 4, "11110010110"},
                                           Scenario{"DE", false, true, true, 4, "11000010110"},
                                           Scenario{"DE", true, true, false, 4, "11110010110"},
                                           Scenario{"DE", true, true, true, 4, "11000010110"},
                                           Scenario{"SE", false, false, false, 2, "00000000000"},
                                           Scenario{"SE", true, false, false, 3, "11000010110"},
                                           Scenario{"SE", true, false, true, 3, "11000010110"}));

TEST_F(ConsentKeys, PrivacyChoicesFromTheMenuShowTheChoicesAndAcceptingAgainUpdatesTheKeys) {
    play("DE", {"at 1.0 click GDPRPanel/Age16", "at 2.0 click GDPRPanel/Accept"}, 3);
    const std::string first = store()["IABTCF_TCString"];
    // The panel starts from the stored choices: one tap refuses personalised ads.
    play("DE",
         {"at 1.0 click Policy/PrivacyChoices", "at 2.0 click GDPRPanel/PersonalisedAds",
          "at 3.0 click GDPRPanel/Accept"},
         4, "Menu");
    auto keys = store();
    EXPECT_EQ(keys["NPA"], 1);
    EXPECT_EQ(keys["AGEGROUP"], 4);
    EXPECT_EQ(keys["IABTCF_PurposeConsents"], "11000010110");
    // Both runs use the same date, so the strings must differ because of the choices and not
    // because of the day they were created.
    EXPECT_NE(keys["IABTCF_TCString"], first);
}

TEST_F(ConsentKeys, EachAcceptAppendsOneRecordAndTheSecondHoldsTheNewChoices) {
    play("DE", {"at 1.0 click GDPRPanel/Age16", "at 2.0 click GDPRPanel/Accept"}, 3);
    play("DE",
         {"at 1.0 click Policy/PrivacyChoices", "at 2.0 click GDPRPanel/PersonalisedAds",
          "at 3.0 click GDPRPanel/Accept"},
         4, "Menu");
    const auto r = run({"consent", "history", "--prefs", path("prefs.db")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = app_test::splitLines(r.out);
    // ASSERT, because lines[1] is read below and would be out of range with a single record.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    const auto first = nlohmann::json::parse(lines[0]);
    const auto second = nlohmann::json::parse(lines[1]);
    for (const auto& record : {first, second}) {
        EXPECT_EQ(record["deviceTime"], "2026-12-23T00:00:00.000Z");
        EXPECT_EQ(record["countryCode"], "DE");
        EXPECT_EQ(record["ageGroup"], 4);
        EXPECT_EQ(record["privacyPolicy"], "https://example.com/privacy");
    }
    // Clicking age16 does not switch age13 on, and personalisedAds is true without having been
    // clicked.
    EXPECT_EQ(first["toggles"], nlohmann::json({{"age13", false}, {"age16", true}, {"personalisedAds", true}}));
    EXPECT_EQ(first["npa"], 0);
    // The second run never clicks an age toggle; age16 is true because the panel was filled from
    // the stored choices.
    EXPECT_EQ(second["toggles"], nlohmann::json({{"age13", false}, {"age16", true}, {"personalisedAds", false}}));
    EXPECT_EQ(second["npa"], 1);
    EXPECT_NE(first["tcString"], second["tcString"]);
    // The newest record and the store have to hold the same string, so one Accept must write both.
    EXPECT_EQ(second["tcString"], store()["IABTCF_TCString"]);
}

TEST_F(ConsentKeys, OutsideTheConsentRegionGdprAppliesIsZeroAndNoStringIsWritten) {
    play("US", {}, 3);
    auto keys = store();
    EXPECT_EQ(keys["IABTCF_gdprApplies"], 0);
    // Uses count because operator[] would insert the key it is asked about.
    EXPECT_EQ(keys.count("IABTCF_TCString"), 0u);
    const auto requests = loads();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back()["gdprApplies"], 0);
    // The field is present but null, unlike the runs inside the consent region, where it carries
    // the stored string.
    EXPECT_TRUE(requests.back()["tcString"].is_null());

    const auto shown = run({"consent", "show", "--prefs", path("prefs.db")});
    EXPECT_EQ(shown.status, 1);
    EXPECT_THAT(shown.err, HasSubstr("no consent string (IABTCF_TCString)"));
}

TEST_F(ConsentKeys, AStoredStringThatDoesNotDecodeIsReported) {
    // Writes the value straight into the store without playing a scene. The plus sign belongs to
    // plain base64 but not to the base64url alphabet, so decoding stops at segment 1.
    ASSERT_EQ(run({"prefs", "--prefs", path("prefs.db"), "set", "IABTCF_TCString", "not+base64"}).status, 0);
    const auto shown = run({"consent", "show", "--prefs", path("prefs.db")});
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.err, "sceneplay: the stored consent string does not decode: segment 1 is not base64url\n");
}

// --- Asking again only when needed ----------------------------------------------------------

TEST_F(ConsentKeys, WhenNeededAsksOnlyWithoutAValidDecisionOnRecord) {
    const std::vector<std::string> whenNeeded{"--setting", "consent.askAgain=when-needed"};
    using ::testing::Contains;
    // A fresh store: the panel.
    auto lines = play("DE", {"at 1.0 click GDPRPanel/Age16", "at 2.0 click GDPRPanel/Accept"}, 3, "Startup", whenNeeded,
                      "2026-01-10");
    EXPECT_THAT(lines, Contains("ConsentGate: asking again: no decision on record"));
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Startup", "Menu"}));

    struct Case {
        const char* what;
        std::vector<std::string> extra;
        const char* date;
        const char* line;  // nullptr: no panel
    };
    // The ages count from 2026-01-10: 2027-01-09 is a day short of 12 months, while 2027-03-10 is
    // 14 months on and past the limit of 13. The changed-setting cases use 2026-02-10, a date the
    // first case shows to be valid, so only the setting can bring the panel back. The purposes
    // case adds 8 to the ones granted in Germany.
    const Case cases[] = {
        {"a month later", {}, "2026-02-10", nullptr},
        {"12 months later", {}, "2027-01-09", nullptr},
        {"14 months later", {}, "2027-03-10", "ConsentGate: asking again: the decision is 13 months old or more"},
        {"a new privacy policy",
         {"--setting", "links.privacyPolicy=https://example.com/privacy-2"},
         "2026-02-10",
         "ConsentGate: asking again: the purposes or the privacy policy have changed since"},
        {"other purposes asked",
         {"--setting", "tcf.personalisedAdsAllowed.purposes=[1,2,3,4,7,8,9,10]"},
         "2026-02-10",
         "ConsentGate: asking again: the purposes or the privacy policy have changed since"},
        {"a new vendor list",
         {"--setting", "tcf.vendorListVersion=2"},
         "2026-02-10",
         "ConsentGate: asking again: it was made under another vendor-list version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> extra = whenNeeded;
        extra.insert(extra.end(), c.extra.begin(), c.extra.end());
        // No clicks are sent, so a panel that opens is never answered and no new decision is
        // saved. That keeps the cases independent of their order.
        lines = play("DE", {}, 1, "Startup", extra, c.date);
        if (c.line == nullptr) {
            EXPECT_THAT(lines, Contains("ConsentGate: the decision on record is valid; no panel"));
            EXPECT_EQ(scenes(), (std::vector<std::string>{"Startup", "Menu"}));
        } else {
            EXPECT_THAT(lines, Contains(c.line));
            EXPECT_EQ(scenes(), (std::vector<std::string>{"Startup"})) << "the panel waits for the player";
        }
    }
    // The default asks at every start, a valid decision or not.
    play("DE", {}, 1, "Startup", {}, "2026-02-10");
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Startup"}));
}

// --- The panel by the book ---------------------------------------------------------------------

TEST_F(ConsentKeys, ByTheBookRejectAllRefusesEveryPurposeAndSavesAsAcceptDoes) {
    // The age question is answered before rejecting, so that the refusal can be told apart from
    // being under age.
    play("FR", {"at 1.0 click ConsentByTheBook/First/AgeQuestion", "at 2.0 click ConsentByTheBook/First/RejectAll"}, 4,
         "Startup", {"--setting", "consent.style=by-the-book"});
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Startup", "Menu"}));
    auto keys = store();
    EXPECT_EQ(keys["NPA"], 1);
    EXPECT_EQ(keys["CONSENTAGEANSWER"], 15) << "France's age, asked as one question";
    EXPECT_EQ(keys["BELOWCONSENTAGE"], 0);
    // Here the zeros come from the refusal, with BELOWCONSENTAGE at 0; in the toggle scenarios the
    // same zeros go with BELOWCONSENTAGE at 1.
    EXPECT_EQ(keys["IABTCF_PurposeConsents"], "00000000000");
    EXPECT_EQ(keys["IABTCF_VendorConsents"], "");
    for (const char* signal : {"CONSENTMODE_ad_storage", "CONSENTMODE_ad_user_data", "CONSENTMODE_ad_personalization",
                               "CONSENTMODE_analytics_storage"})
        EXPECT_EQ(keys[signal], "denied") << signal;
    const auto records = history();
    // Rejecting must leave exactly one record, as accepting does. ASSERT also guards the
    // records[0] reads that follow.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["reason"], "reject all");
    EXPECT_EQ(records[0]["npa"], 1);
    const auto requests = loads();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back()["extras"], nlohmann::json::parse(R"([["npa","1"]])"));
    EXPECT_EQ(requests.back()["consentMode"]["ad_storage"], "denied");
}

TEST_F(ConsentKeys, ByTheBookPreTicksNothingAndItsSecondLayerRecordsThePurposesChosen) {
    const std::vector<std::string> book{"--setting", "consent.style=by-the-book"};
    // Untouched, the first layer's Accept grants nothing: no age proven, personalised ads off.
    play("DE", {"at 2.0 click ConsentByTheBook/First/Accept"}, 3, "Startup", book);
    auto keys = store();
    EXPECT_EQ(keys["NPA"], 1);
    EXPECT_EQ(keys["IABTCF_PurposeConsents"], "00000000000");
    EXPECT_EQ(keys["BELOWCONSENTAGE"], 1);

    // The default asks at every start, so Startup opens the panel again although the run above
    // stored a decision. The age question has to be clicked this time, since without it nothing
    // could be granted.
    play("DE",
         {"at 1.0 click ConsentByTheBook/First/AgeQuestion", "at 1.1 click ConsentByTheBook/First/ManageOptions",
          "at 1.2 click ConsentByTheBook/Options/Purpose1", "at 1.3 click ConsentByTheBook/Options/Purpose3",
          "at 1.4 click ConsentByTheBook/Options/Purpose4", "at 1.5 click ConsentByTheBook/Options/Purpose9",
          "at 2.0 click ConsentByTheBook/Options/SaveChoices"},
         3, "Startup", book);
    // Reads the store again, because keys is a copy taken before the second run.
    keys = store();
    // Purposes 1, 3, 4 and 9 were clicked, and just those positions hold a 1. Purpose 2 stays 0,
    // so the layer records single choices and not the fixed sets of the other panel.
    EXPECT_EQ(keys["IABTCF_PurposeConsents"], "10110000100");
    EXPECT_EQ(keys["NPA"], 0) << "the profile and its use allow personalised ads";
    EXPECT_EQ(keys["AGEGROUP"], 4) << "16 or older in Germany";
    EXPECT_EQ(keys["CONSENTMODE_ad_personalization"], "granted");
    EXPECT_EQ(keys["CONSENTMODE_ad_user_data"], "denied") << "purpose 7 was not chosen";
    // The first Accept in this test left a record too, so the latest one is taken.
    EXPECT_EQ(history().back()["reason"], "manage options");

    // The privacy choices show the second layer's choices again.
    play("DE",
         {"at 1.0 click Policy/PrivacyChoices", "at 1.5 click ConsentByTheBook/First/ManageOptions",
          "at 1.7 click ConsentByTheBook/Options/Purpose9", "at 2.0 click ConsentByTheBook/Options/SaveChoices"},
         3, "Menu", book);
    // Purpose 9 was already ticked from the stored choices, so the click removes it: "10110000100"
    // becomes "10110000000". Had the layer opened unticked, the same click would have left purpose
    // 9 as the only one chosen.
    EXPECT_EQ(store()["IABTCF_PurposeConsents"], "10110000000");
}

}  // namespace
