#include "platform/core/NearestNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NearestNames, SuggestsCloseNamesAndPathsEndingInTheName) {
    const std::vector<std::string> names = {"GDPRPanel", "GDPRPanel/PrivacyPolicy", "GDPRPanel/Age16", "Panel/Box",
                                            "Toggle",    "CountryDetection"};
    struct Case {
        const char* wanted;
        std::string hint;
    };
    const Case cases[] = {
        {"PrivacyPolicy", " (did you mean GDPRPanel/PrivacyPolicy?)"},
        {"gdprpanel/age16", " (did you mean GDPRPanel/Age16?)"},
        {"Toggel", " (did you mean Toggle?)"},
        {"Country", " (did you mean CountryDetection?)"},
        {"Panel/Lid", ""},  // the whole last name differs
        {"Zebra", ""},
        {"Toggle", ""},  // found names are not suggested
    };
    for (const Case& c : cases) EXPECT_EQ(host::didYouMean(c.wanted, names), c.hint) << c.wanted;
}

TEST(NearestNames, JoinsAlternatives) {
    EXPECT_EQ(host::joinAlternatives({}), "");
    EXPECT_EQ(host::joinAlternatives({"A"}), "A");
    EXPECT_EQ(host::joinAlternatives({"A", "B", "C"}), "A, B or C");
    EXPECT_EQ(host::joinAlternatives({"A", "B"}, " and "), "A and B");
}

}  // namespace
