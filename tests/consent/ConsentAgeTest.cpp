// The age of digital consent: the table the game ships, what the panel's answers and a birth date
// prove, and what a player below the age gets in the string, the keys and the history.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "consent/AcceptButton.h"
#include "consent/CalcularEdad.h"
#include "consent/ConsentAges.h"
#include "consent/ConsentMode.h"
#include "consent/tcf/TcString.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "region/CountryDetection.h"
#include "tests/consent/ConsentWorld.h"
#include "tests/support/TempDirectory.h"

namespace {

using consent_test::ConsentWorld;
using consent_test::Stored;

// A file that cannot be opened gives an empty string here, not an error.
std::string shippedTable() {
    std::ifstream in(CONSENT_AGES_FILE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ConsentAgesTable, TheShippedFileNamesEveryRegionCountryWithASource) {
    std::string error;
    const auto table = ConsentAges::parse(shippedTable(), error);
    ASSERT_TRUE(table) << error;
    const auto doc = nlohmann::json::parse(shippedTable());
    int named = 0;
    for (const auto& [key, value] : doc.items()) {
        // Two-character keys are taken as country codes; longer ones, such as defaultAge, are
        // settings of the table and are not counted.
        if (key.size() != 2) continue;
        ++named;
        EXPECT_TRUE(isConsentRegionCode(key)) << key << " is not in the consent region";
    }
    EXPECT_EQ(named, 75) << "one entry for each country of the consent region";
    struct Case {
        int age;
        std::set<std::string> countries;
    };
    const Case cases[] = {
        {13, {"BE", "DK", "EE", "FI", "LV", "MT", "PT", "SE", "GB", "NO", "IS"}},
        {14, {"AT", "BG", "CY", "IT", "LT", "ES"}},
        {15, {"CZ", "FR", "GR", "SI", "GF"}},
        {16, {"DE", "HR", "HU", "IE", "LU", "NL", "PL", "RO", "SK", "LI", "CH", "BR"}},
    };
    for (const Case& c : cases) {
        for (const std::string& country : c.countries) EXPECT_EQ(table->ageFor(country), c.age) << country;
    }
    EXPECT_EQ(table->ageFor("XX"), 16) << "an unknown country gets the regulation's default";
}

// The reasons are compared as whole strings, so a reworded message fails here too. The first two
// cases share one message: an age outside 13 to 16 and a missing source break the same rule for an
// entry.
TEST(ConsentAgesTable, ABrokenEntryIsRefusedWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"FR": {"age": 12, "source": "x"}})", R"(FR must be {"age": 13 to 16, "source": "..."})"},
        {R"({"FR": {"age": 15}})", R"(FR must be {"age": 13 to 16, "source": "..."})"},
        {R"({"France": {"age": 15, "source": "x"}})", "unknown member France (countries are two upper-case letters)"},
        {R"({"defaultAge": 18})", "defaultAge must be a whole number from 13 to 16"},
        {"[]", "not a JSON object"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ConsentAges::parse(text, error)) << text;
        EXPECT_EQ(error, reason);
    }
}

constexpr std::int64_t kMay2024 = 1714521600000;  // 2024-05-01T00:00:00Z

/// The consent panel and an age calculation over the shipped settings, for a player in `country`.
struct AgeGate : ConsentWorld {
    // Built after the base world and removed before it, so the settings file is gone by the time
    // the world is destroyed.
    TempDirectory dir;

    // The settings file has to be complete before the resources are set and the scene starts. The
    // temporary ofstream closes at the end of its statement, which flushes the text. The clock's
    // milliseconds and its calendar date are set separately and must name the same day. The age
    // component joins the panel's scene so that both work on the same preferences.
    AgeGate(const std::string& country, Stored saved = {}) : ConsentWorld(withCountry(std::move(saved), country)) {
        std::filesystem::create_directories(dir.path() / "settings");
        std::ofstream(dir.path() / "settings" / "consentAges.json") << shippedTable();
        t.world.setResources(std::make_unique<host::Resources>(dir.path(), t.world.log()));
        t.world.clock().setEpochMilliseconds(kMay2024);
        t.world.clock().setDate({2024, 5, 1});
        nlohmann::json scene = consent_test::consentPanelScene();
        scene["objects"].push_back({{"id", "age"}, {"components", {{{"class", "CalcularEdad"}}}}});
        EXPECT_TRUE(t.world.loadScene("Consent", scene, "test")) << t.world.lastSceneError();
        t.frames(1);
    }
    // Static because it runs while the base class's argument is being built, before the object
    // exists. A CountryCode already in `s` is replaced.
    static Stored withCountry(Stored s, const std::string& country) {
        s["CountryCode"] = country;
        return s;
    }
    void accept() { object("GDPRPanel/accept").getComponent<host::Button>()->click(); }
    void birthDate(int year, int month) {
        t.world.globals().setInt("Global_Year", year);
        t.world.globals().setInt("Global_Months", month);
        ASSERT_TRUE(t.world.sendMessage(object("age"), "CalcularEdadHoy"));
    }
    // A decoding error fails the test but does not stop it, so the model is returned in either
    // case.
    tcf::TcModel decoded() {
        const auto d = tcf::TcString::decode(prefs().getString("IABTCF_TCString"));
        EXPECT_EQ(d.error, "");
        return d.model;
    }
    // The form's record wins as soon as there is one, so after a birth date has been recorded this
    // no longer shows what the panel's accept button wrote.
    nlohmann::json lastHistory() {
        const std::string& fromForm = object("age").getComponent<CalcularEdad>()->lastRecord();
        return nlohmann::json::parse(
            fromForm.empty() ? object("GDPRPanel/accept").getComponent<AcceptButton>()->lastRecord() : fromForm);
    }
};

// What the panel's answers prove against the country's age: only a proven age at or above it
// lets the choices through.
TEST(BelowTheAgeOfConsent, ThePanelsAnswersAgainstTheCountrysAge) {
    struct Case {
        const char* country;
        int age13, age16;
        bool below;
    };
    // An answer proves its own number of years and no more: 13 proves 13, 16 proves 16, and
    // neither proves nothing. Spain asks for 14, so a proven 13 falls short, while Sweden's 13 is
    // met. Without an answer even Belgium's 13 is unproven.
    const Case cases[] = {
        {"FR", 1, 0, true},   // 13 to 15 may be below France's 15
        {"BE", 1, 0, false},  // 13 is Belgium's age
        {"DE", 0, 1, false},  // 16 is Germany's
        {"DE", 1, 0, true},  {"BE", 0, 0, true}, {"ES", 1, 0, true}, {"SE", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.country << " 13=" << c.age13 << " 16=" << c.age16);
        // The answers come from the store, so accept works on them without a tap on a toggle.
        AgeGate g(c.country, {{"13AGEENABLED", c.age13}, {"16AGEENABLED", c.age16}});
        g.accept();
        const tcf::TcModel m = g.decoded();
        EXPECT_EQ(m.purposeConsents.empty(), c.below);
        EXPECT_EQ(m.vendorConsents.empty(), c.below);
        EXPECT_EQ(g.prefs().getInt("BELOWCONSENTAGE"), c.below ? 1 : 0);
        const auto mode = ConsentMode::read(g.prefs());
        ASSERT_TRUE(mode);
        EXPECT_EQ(mode->adStorage, !c.below);
        const auto record = g.lastHistory();
        EXPECT_EQ(record["belowConsentAge"], c.below);
        EXPECT_EQ(record.contains("noConsentBecause"), c.below);
        // The string, the keys, the history record and the age group go out in one save.
        EXPECT_EQ(g.backend->saveCount(), 1);
    }
}

// The form's birth date replaces the panel's answers: the string, the keys and the history follow
// in the same save as the age group.
TEST(BelowTheAgeOfConsent, ABirthDateChangesTheStringKeysAndHistoryWithTheAgeGroup) {
    AgeGate g("FR", {{"16AGEENABLED", 1}});
    g.accept();
    ASSERT_EQ(g.decoded().purposeConsents, (std::set<int>{1, 2, 3, 4, 7, 9, 10}));
    // Kept for the comparison at the end. The clock stands still in this test, so equal grants
    // must give an equal string.
    const std::string adult = g.prefs().getString("IABTCF_TCString");

    g.birthDate(2010, 3);  // 14 in May 2024: below France's 15
    EXPECT_EQ(g.prefs().getInt("AGEGROUP"), 3);
    EXPECT_TRUE(g.decoded().purposeConsents.empty());
    EXPECT_TRUE(g.decoded().vendorConsents.empty());
    // One digit for each purpose, with 0 for a purpose that is not granted.
    EXPECT_EQ(g.prefs().getString("IABTCF_PurposeConsents"), "00000000000");
    EXPECT_EQ(g.prefs().getInt("BELOWCONSENTAGE"), 1);
    EXPECT_EQ(g.prefs().getString("CONSENTMODE_ad_storage"), "denied");
    auto record = g.lastHistory();
    EXPECT_EQ(record["reason"], "birth date");
    EXPECT_EQ(record["provenAge"], 14);
    EXPECT_EQ(record["consentAge"], 15);
    EXPECT_EQ(record["ageGroup"], 3);
    EXPECT_EQ(record["tcString"], g.prefs().getString("IABTCF_TCString"));
    // Nothing saved yet: the age group, the string and the record wait for the same save.
    EXPECT_EQ(g.backend->saveCount(), 1);
    // The new record is held back until the save: one record from accept before it, two after it.
    EXPECT_EQ(g.prefs().records("consent").size(), 1u);
    ASSERT_TRUE(g.prefs().save());
    EXPECT_EQ(g.prefs().records("consent").size(), 2u);
    EXPECT_EQ(g.backend->lastSaved(), g.prefs().values());

    // The age group counts the birth month as reached, but the proof of age does not, as the
    // birthday may still lie ahead. For 2009-05 the proven age in May 2024 is therefore 14, below
    // France's 15.
    g.birthDate(2009, 5);  // 15 this month, but the day is unknown: still below
    EXPECT_TRUE(g.decoded().purposeConsents.empty());
    g.birthDate(2009, 4);  // 15 since April
    // A proven 15 meets France's age, so consent is possible again, but purposes 3 and 4 stay out
    // until 16 is proven.
    EXPECT_EQ(g.decoded().purposeConsents, (std::set<int>{1, 2, 7, 9, 10})) << "16 is not proven";
    g.birthDate(1990, 1);
    EXPECT_EQ(g.decoded().purposeConsents, (std::set<int>{1, 2, 3, 4, 7, 9, 10}));
    EXPECT_EQ(g.prefs().getString("IABTCF_TCString"), adult) << "the same grants at the same time";
}

// Accept was never pressed, so there is no decision to rewrite: the birth date stores the age
// group and leaves the string and the history alone.
TEST(BelowTheAgeOfConsent, ABirthDateWithoutADecisionOnRecordWritesNoString) {
    AgeGate g("FR");
    g.birthDate(2010, 3);
    EXPECT_EQ(g.prefs().getInt("AGEGROUP"), 3);
    EXPECT_FALSE(g.prefs().hasKey("IABTCF_TCString"));
    EXPECT_EQ(g.object("age").getComponent<CalcularEdad>()->lastRecord(), "");
}

// The signals follow the purposes as the ad network reads them, and need its vendor consent.
TEST(ConsentModeSignals, FollowThePurposesAndTheAdNetworksConsent) {
    struct Case {
        std::set<int> purposes;
        std::set<int> vendors;
        ConsentMode mode;
    };
    // Without purposes 3 and 4 the third signal alone is refused. Without 1 and 10 it is the only
    // one left. With the vendor missing, full purposes still give the default mode, the same as no
    // consent at all.
    const Case cases[] = {
        {{1, 2, 3, 4, 7, 9, 10}, {755}, {true, true, true, true}},
        {{1, 2, 7, 9, 10}, {755}, {true, true, false, true}},
        {{2, 3, 4, 7, 9}, {755}, {false, false, true, false}},
        {{1, 2, 3, 4, 7, 9, 10}, {}, {}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        tcf::TcModel m;
        m.purposeConsents = c.purposes;
        m.vendorConsents = c.vendors;
        EXPECT_EQ(ConsentMode::fromModel(m, 755), c.mode) << testing::PrintToString(c.purposes);
    }
}

}  // namespace
