/*
 * Checks which language Localization settles on and what it then returns for messages, names,
 * numbers and dates. The folder is set first, as the catalogues are looked up there; the device's
 * and the country's languages then decide the tag, and the text functions follow it. Whatever
 * can't be found falls back to English or to the text passed in.
 */
#include "platform/locale/Localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::Localization;

// Each test gets its own object, pointed at the game's real catalogues but with no language chosen
// yet.
struct Languages : ::testing::Test {
    Localization l;
    void SetUp() override { l.setFolder(std::string(GAME_RESOURCE_DIR) + "/locale"); }
};

TEST_F(Languages, TheDevicesLanguageDecidesElseTheCountrysElseEnglish) {
    struct Case {
        std::string device;
        std::vector<std::string> country;
        std::string tag;
    };
    const std::vector<Case> cases = {
        {"", {}, "en"},
        {"de-AT", {"fr-FR"}, "de"},
        {"en-GB", {"de"}, "en"},
        // A language the game lacks gives way to the country's.
        {"ja-JP", {"pt-BR"}, "pt-BR"},
        {"", {"pt-BR"}, "pt-BR"},
        {"", {"no", "nb", "nn"}, "nb"},
        // Luxembourgish has no catalogue: the next of the country's languages.
        {"", {"lb", "de-LU", "fr-LU"}, "de"},
        {"", {"ja"}, "en"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that no earlier choice lingers; the fixture's own one
        // only lends its folder.
        Localization fresh;
        fresh.setFolder(l.folder());
        fresh.setDeviceLanguage(c.device);
        fresh.setCountryLanguages(c.country);
        EXPECT_EQ(fresh.tag(), c.tag) << c.device;
    }
}

TEST_F(Languages, MessagesNamesAndNumbersFollowTheLanguageShown) {
    EXPECT_EQ(l.text("Accept"), "Accept");
    EXPECT_EQ(l.consentLanguage(), "EN");
    // Only a difference is checked, not by how much the version grows.
    const std::uint64_t before = l.version();
    l.setDeviceLanguage("de");
    EXPECT_NE(l.version(), before);
    EXPECT_EQ(l.text("Accept"), "Akzeptieren");
    // A message without a translation comes back as it is, and a name without one comes back as
    // the fallback or the name given.
    EXPECT_EQ(l.text("no such message"), "no such message");
    EXPECT_EQ(l.consentLanguage(), "DE");
    EXPECT_EQ(l.countryName("DE", "Germany"), "Deutschland");
    EXPECT_EQ(l.countryName("XX", "Unknown"), "Unknown");
    EXPECT_EQ(l.continentName("Europe"), "Europa");
    EXPECT_EQ(l.continentName("Atlantis"), "Atlantis");
    // No grouping mark is expected, although German would often write 2.024.
    EXPECT_EQ(l.number(2024), "2024");
    EXPECT_EQ(l.monthYear(2024, 12), "Dezember 2024");

    l.setDeviceLanguage("el");
    EXPECT_EQ(l.countryName("DE", "Germany"), "Γερμανία");
    EXPECT_EQ(l.consentLanguage(), "EL");
    l.setDeviceLanguage("pt-BR");
    // The tag keeps the region, while the consent language is the bare language in capitals: pt-BR
    // gives PT.
    EXPECT_EQ(l.tag(), "pt-BR");
    EXPECT_EQ(l.consentLanguage(), "PT");
    EXPECT_EQ(l.text("Loading…"), "Carregando…");
}

TEST_F(Languages, AMissingOrBrokenCatalogueLeavesEnglish) {
    Localization none;
    none.setFolder("/nonexistent/locale");
    none.setDeviceLanguage("de");
    EXPECT_EQ(none.tag(), "en");
    EXPECT_EQ(none.text("Accept"), "Accept");
    std::string error;
    // Asking for a language directly reports the failure, whereas setDeviceLanguage() above
    // quietly stayed with English.
    EXPECT_FALSE(none.use("de", error));
    EXPECT_NE(error.find("no catalogue"), std::string::npos) << error;
}

TEST(Fill, PlaceholdersTakeTheirValuesAndUnknownOnesStay) {
    // {c} has no value and stays as written, which keeps the gap visible. An unclosed brace, as in
    // the next check, is plain text.
    EXPECT_EQ(Localization::fill("{a} and {b}, {c}", {{"a", "1"}, {"b", "two"}}), "1 and two, {c}");
    EXPECT_EQ(Localization::fill("{a", {{"a", "1"}}), "{a");
    EXPECT_EQ(Localization::fill("", {{"a", "1"}}), "");
}

}  // namespace
