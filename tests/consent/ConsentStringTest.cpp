/*
 * Presses the accept button of a scene-built consent panel and checks what lands in the
 * preferences store, in the button's last record and in the log. Panel seeds the store, sets the
 * clock, loads the scene and runs one frame; a test then calls accept and reads the string back
 * through the decoder. The parameterised suites repeat the press over the toggle combinations and
 * over different states of the settings file. The remaining tests cover a second press, a device
 * outside the consent region and a clock value the string cannot hold.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "consent/AcceptButton.h"
#include "consent/tcf/TcString.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "tests/consent/ConsentWorld.h"
#include "tests/support/TempDirectory.h"

namespace {

using consent_test::ConsentWorld;
using consent_test::Stored;

// Consent strings count time in tenths of a second, so the tests compare against this value
// divided by 100, which is 17145216000.
constexpr std::int64_t kMay2024 = 1714521600000;  // 2024-05-01T00:00:00Z, in milliseconds

/// The consent panel over a store that begins as `saved`, on a device clock at `now`.
struct Panel : ConsentWorld {
    // The clock is set before the scene loads, so the load and the first frame already run at
    // `now`.
    explicit Panel(Stored saved = {}, std::int64_t now = kMay2024) : ConsentWorld(std::move(saved)) {
        t.world.clock().setEpochMilliseconds(now);
        EXPECT_TRUE(t.world.loadScene("Consent", consent_test::consentPanelScene(), "test"))
            << t.world.lastSceneError();
        t.frames(1);
    }
    void accept() { object("GDPRPanel/accept").getComponent<host::Button>()->click(); }
    // A decode error fails an expectation but the model is still returned, so the comparisons
    // after it run as well.
    tcf::TcModel decoded() {
        const auto d = tcf::TcString::decode(prefs().getString("IABTCF_TCString"));
        EXPECT_EQ(d.error, "");
        return d.model;
    }
    // Parsed afresh at each call, so it reflects the latest press. The text must be valid JSON,
    // since parse throws otherwise.
    nlohmann::ordered_json record() {
        return nlohmann::ordered_json::parse(object("GDPRPanel/accept").getComponent<AcceptButton>()->lastRecord());
    }
};

// One toggle combination, as the 0 or 1 kept in the store, with the purposes it should grant both
// as ids and as the stored bit string.
struct ChoiceCase {
    int age13, age16, npa;
    std::set<int> purposes;
    std::string purposeKey;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << "13=" << c.age13 << " 16=" << c.age16 << " NPA=" << c.npa;
}

class AcceptWritesTheString : public ::testing::TestWithParam<ChoiceCase> {};

// Vendor 755 gets consent only when some purpose is granted, yet it counts as disclosed either
// way. With 16AGEENABLED 1, setting NPA to 1 drops purposes 3 and 4 and leaves 1, 2, 7, 9 and 10,
// stored as 11000010110, where character n stands for purpose n.
TEST_P(AcceptWritesTheString, GrantingWhatTheChoicesAllowInTheSameSave) {
    const ChoiceCase& c = GetParam();
    Panel p({{"13AGEENABLED", c.age13}, {"16AGEENABLED", c.age16}, {"NPA", c.npa}, {"CountryCode", std::string("DE")}});
    p.accept();
    const tcf::TcModel m = p.decoded();
    EXPECT_EQ(m.purposeConsents, c.purposes);
    EXPECT_EQ(m.vendorConsents, c.purposes.empty() ? std::set<int>{} : std::set<int>{755});
    EXPECT_EQ(m.disclosedVendors, std::set<int>{755});
    EXPECT_EQ(m.created, kMay2024 / 100);
    EXPECT_EQ(m.lastUpdated, kMay2024 / 100);
    EXPECT_EQ(m.policyVersion, 4);
    EXPECT_EQ(m.cmpId, 4095);
    EXPECT_EQ(p.prefs().getString("IABTCF_PurposeConsents"), c.purposeKey);
    EXPECT_EQ(p.prefs().getInt("IABTCF_gdprApplies"), 1);
    // A count of one, with the saved map equal to the live one, shows that the choices and the
    // string went out together. Two saves could be cut off between them and leave a string that
    // contradicts the choices.
    EXPECT_EQ(p.backend->saveCount(), 1);
    EXPECT_EQ(p.backend->lastSaved(), p.prefs().values());

    // The reference extends the life of the parsed temporary to the end of the test.
    const auto& r = p.record();
    EXPECT_EQ(r["deviceTime"], "2024-05-01T00:00:00.000Z");
    EXPECT_EQ(r["countryCode"], "DE");
    EXPECT_EQ(r["toggles"]["age13"], c.age13 == 1);
    EXPECT_EQ(r["toggles"]["age16"], c.age16 == 1);
    EXPECT_EQ(r["toggles"]["personalisedAds"], c.npa == 0);
    // The 16 toggle wins: it gives group 4 even with 13 off, 13 alone gives 3, and neither gives
    // 2.
    EXPECT_EQ(r["ageGroup"], c.age16 == 1 ? 4 : c.age13 == 1 ? 3 : 2);
    EXPECT_EQ(r["npa"], c.npa);
    EXPECT_EQ(r["privacyPolicy"], "https://example.com/privacy");
    EXPECT_EQ(r["tcString"], p.prefs().getString("IABTCF_TCString"));
}

// Germany's age of digital consent is 16: without "16 or older" a player cannot consent.
INSTANTIATE_TEST_SUITE_P(Toggles, AcceptWritesTheString,
                         ::testing::Values(ChoiceCase{0, 0, 0, {}, "00000000000"},
                                           ChoiceCase{1, 0, 0, {}, "00000000000"},
                                           ChoiceCase{0, 1, 0, {1, 2, 3, 4, 7, 9, 10}, "11110010110"},
                                           ChoiceCase{1, 1, 0, {1, 2, 3, 4, 7, 9, 10}, "11110010110"},
                                           ChoiceCase{0, 0, 1, {}, "00000000000"},
                                           ChoiceCase{1, 0, 1, {}, "00000000000"},
                                           ChoiceCase{0, 1, 1, {1, 2, 7, 9, 10}, "11000010110"},
                                           ChoiceCase{1, 1, 1, {1, 2, 7, 9, 10}, "11000010110"}));

// An hour is 36000 tenths of a second, so lastUpdated moves to 17145252000 while created stays at
// 17145216000. NPA is set straight in the store and not through its toggle, so the second accept
// has to read the store again.
TEST(AcceptConsentString, ASecondAcceptKeepsTheCreationTimeAndUpdatesTheRest) {
    Panel p({{"16AGEENABLED", 1}});
    p.accept();
    const std::string first = p.prefs().getString("IABTCF_TCString");
    p.t.world.clock().setEpochMilliseconds(kMay2024 + 3'600'000);
    p.prefs().setInt("NPA", 1);
    p.accept();
    const tcf::TcModel m = p.decoded();
    EXPECT_NE(p.prefs().getString("IABTCF_TCString"), first);
    EXPECT_EQ(m.created, kMay2024 / 100);
    EXPECT_EQ(m.lastUpdated, (kMay2024 + 3'600'000) / 100);
    EXPECT_EQ(m.purposeConsents, (std::set<int>{1, 2, 7, 9, 10}));
    EXPECT_EQ(p.record()["npa"], 1);
    EXPECT_EQ(p.backend->saveCount(), 2);
}

// A stored gdprApplies of 0 must survive the press and keep both string keys out. The age group
// and the record are still written, the record with an empty tcString.
TEST(AcceptConsentString, OutsideTheConsentRegionNoStringIsWritten) {
    Panel p({{"IABTCF_gdprApplies", 0}, {"CountryCode", std::string("US")}});
    p.accept();
    EXPECT_FALSE(p.prefs().hasKey("IABTCF_TCString"));
    EXPECT_FALSE(p.prefs().hasKey("IABTCF_PurposeConsents"));
    EXPECT_EQ(p.prefs().getInt("IABTCF_gdprApplies"), 0);
    EXPECT_EQ(p.prefs().getInt("AGEGROUP"), 2);
    EXPECT_EQ(p.record()["tcString"], "");
    EXPECT_EQ(p.record()["countryCode"], "US");
}

TEST(AcceptConsentString, AClockOutsideTheFieldLeavesNoStaleString) {
    // A string from an earlier accept would speak for the old choices.
    Panel earlier;
    earlier.accept();
    const std::string old = earlier.prefs().getString("IABTCF_TCString");
    // A clock at -1000 ms gives -10 tenths of a second, which the encoder refuses. The seeded
    // string and purposes must then go, while gdprApplies is still set to 1.
    Panel p({{"IABTCF_TCString", old}, {"IABTCF_PurposeConsents", std::string("11110010110")}}, -1000);
    p.accept();
    EXPECT_FALSE(p.prefs().hasKey("IABTCF_TCString"));
    EXPECT_FALSE(p.prefs().hasKey("IABTCF_PurposeConsents"));
    EXPECT_EQ(p.prefs().getInt("IABTCF_gdprApplies"), 1);
    EXPECT_EQ(p.t.lines().back(), "Consent string not written: Created -10 is negative");
}

// An empty `warning` means the press should log no complaint about the settings file.
struct SettingsCase {
    const char* what;
    std::optional<std::string> file;  // none: the resource folder lacks it
    int cmpId;
    const char* warning;
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.what; }

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

// The resources are put in place only after the panel has loaded and run a frame, so an id of 300
// in the string shows that the file is read at the press.
TEST_P(SettingsFile, IsReadAtTheAcceptAndABrokenOneFallsBackToTheDefaults) {
    const SettingsCase& c = GetParam();
    TempDirectory dir;
    std::filesystem::create_directories(dir.path() / "settings");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the accept reads the file.
    if (c.file) std::ofstream(dir.path() / "settings" / "tcf.json") << *c.file;
    Panel p;
    p.t.world.setResources(std::make_unique<host::Resources>(dir.path(), p.t.world.log()));
    p.accept();
    EXPECT_EQ(p.decoded().cmpId, c.cmpId);
    const auto lines = p.t.lines();
    // With a warning only the last line is compared. Without one the whole log is, so an
    // unexpected line fails the case.
    if (*c.warning != '\0') {
        EXPECT_EQ(lines.back(), c.warning);
    } else {
        EXPECT_EQ(lines,
                  (std::vector<std::string>{
                      "AGEGROUP2", "NAP0",
                      "ConsentAges: no settings/consentAges.json in the resources; every country counts at 16"}));
    }
}

// Id 1 lies below the accepted range of 2 to 4095, so that press falls back to 4095 and still
// writes a string.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFile,
    ::testing::Values(SettingsCase{"the maker's CMP id", std::string(R"({"cmpId": 300})"), 300, ""},
                      SettingsCase{"a reserved CMP id", std::string(R"({"cmpId": 1})"), 4095,
                                   "Consent string settings: settings/tcf.json: cmpId must be a whole number from 2 "
                                   "to 4095; using the built-in settings"},
                      SettingsCase{"missing", std::nullopt, 4095,
                                   "Consent string settings: no settings/tcf.json in the resource folder; using the "
                                   "built-in settings"}));

}  // namespace
