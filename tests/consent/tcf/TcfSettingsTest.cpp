/*
 * Checks the JSON reader for the consent settings with text it accepts and text it refuses.
 * Accepted text yields a settings value in which absent members hold what a default-constructed
 * TcfSettings holds. Refused text yields an empty result and a message in the string passed by
 * reference. The settings file on disk is compared with the compiled defaults, so a change to one
 * of them has to be made in the other too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "consent/tcf/TcfSettings.h"

namespace {

using tcf::TcfSettings;

TEST(TcfSettings, TheShippedFileHoldsTheBuiltInDefaults) {
    // The path is a macro that the build has to define; the assertion below prints it when the
    // file can't be opened.
    std::ifstream in(TCF_SETTINGS_FILE);
    ASSERT_TRUE(in) << TCF_SETTINGS_FILE;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto parsed = TcfSettings::parse(text.str(), error);
    ASSERT_TRUE(parsed) << error;
    const TcfSettings defaults;
    EXPECT_EQ(parsed->cmpId, defaults.cmpId);
    EXPECT_EQ(parsed->cmpVersion, defaults.cmpVersion);
    EXPECT_EQ(parsed->consentScreen, defaults.consentScreen);
    EXPECT_EQ(parsed->vendorListVersion, defaults.vendorListVersion);
    EXPECT_EQ(parsed->consentLanguage, defaults.consentLanguage);
    EXPECT_EQ(parsed->publisherCC, defaults.publisherCC);
    EXPECT_EQ(parsed->purposeOneTreatment, defaults.purposeOneTreatment);
    EXPECT_EQ(parsed->useNonStandardTexts, defaults.useNonStandardTexts);
    EXPECT_EQ(parsed->disclosedVendors, defaults.disclosedVendors);
    // Literal sets pin the purposes themselves. An edit made alike in the file and in the defaults
    // would pass a comparison between the two but still fails here.
    EXPECT_EQ(parsed->personalisedAdsAllowed.purposes, (std::set<int>{1, 2, 3, 4, 7, 9, 10}));
    EXPECT_EQ(parsed->personalisedAdsAllowed.vendors, std::set<int>{755});
    EXPECT_EQ(parsed->personalisedAdsRefused.purposes, (std::set<int>{1, 2, 7, 9, 10}));
    EXPECT_EQ(parsed->personalisedAdsRefused.vendors, defaults.personalisedAdsRefused.vendors);
    EXPECT_EQ(parsed->withheldUnder16, (std::set<int>{3, 4}));
    EXPECT_EQ(defaults.personalisedAdsAllowed.purposes, parsed->personalisedAdsAllowed.purposes);
    EXPECT_EQ(defaults.personalisedAdsAllowed.vendors, parsed->personalisedAdsAllowed.vendors);
    EXPECT_EQ(defaults.personalisedAdsRefused.purposes, parsed->personalisedAdsRefused.purposes);
    EXPECT_EQ(defaults.withheldUnder16, parsed->withheldUnder16);
}

TEST(TcfSettings, AbsentMembersKeepTheirDefaults) {
    std::string error;
    const auto parsed = TcfSettings::parse(R"({"cmpId": 300, "consentLanguage": "DE"})", error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->cmpId, 300);
    EXPECT_EQ(parsed->consentLanguage, "DE");
    EXPECT_EQ(parsed->vendorListVersion, TcfSettings{}.vendorListVersion);
}

struct BadCase {
    const char* what;
    const char* json;
    const char* error;
};
// googletest picks this overload by argument-dependent lookup and prints the short label of a
// failing case instead of the bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class BadSettings : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSettings, AreRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(TcfSettings::parse(GetParam().json, error));
    // The whole message is compared, so rewording an error in the parser means changing this table
    // as well.
    EXPECT_EQ(error, GetParam().error);
}

// Numeric cases sit one step outside the range: 4096 after 4095, 25 after 24, 65536 after 65535.
// The vendor case gives no disclosedVendors, so the grant of vendor 1 is checked against the
// default list, which shows that this rule runs on the merged settings.
INSTANTIATE_TEST_SUITE_P(
    Files, BadSettings,
    ::testing::Values(
        BadCase{"not JSON", "{", "not a JSON object"}, BadCase{"a list", "[]", "not a JSON object"},
        BadCase{"misspelt member", R"({"cmpID": 300})", "unknown member cmpID"},
        BadCase{"reserved CMP id", R"({"cmpId": 1})", "cmpId must be a whole number from 2 to 4095"},
        BadCase{"CMP id past the field", R"({"cmpId": 4096})", "cmpId must be a whole number from 2 to 4095"},
        BadCase{"CMP id as text", R"({"cmpId": "300"})", "cmpId must be a whole number from 2 to 4095"},
        BadCase{"lower-case language", R"({"consentLanguage": "en"})",
                "consentLanguage must be two upper-case letters"},
        BadCase{"purpose 25", R"({"withheldUnder16": [25]})",
                "withheldUnder16 entries must be a whole number from 1 to 24"},
        BadCase{"vendor past 16 bits", R"({"disclosedVendors": [65536]})",
                "disclosedVendors entries must be a whole number from 1 to 65535"},
        BadCase{"unknown grant member", R"({"personalisedAdsAllowed": {"purpose": [1]}})",
                "unknown member personalisedAdsAllowed.purpose"},
        BadCase{"vendor granted but not disclosed", R"({"personalisedAdsRefused": {"vendors": [1]}})",
                "personalisedAdsRefused grants vendor 1, which disclosedVendors does not list"},
        BadCase{"flag as a number", R"({"purposeOneTreatment": 1})", "purposeOneTreatment must be true or false"}));

}  // namespace
