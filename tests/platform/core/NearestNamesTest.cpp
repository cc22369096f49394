/*
 * Checks the hints given when a name is not found, and how a list of alternatives is worded.
 * host::didYouMean picks from names it is handed, while host::objectPathHint takes its candidates
 * from the objects of a World. A hint is a finished suffix with its own leading space and
 * brackets; an empty string means there is nothing to suggest.
 */
#include "platform/core/NearestNames.h"

#include <gtest/gtest.h>

#include "platform/core/World.h"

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

TEST(NearestNames, SuggestsOnlyTheBestKindOfMatch) {
    struct Case {
        const char* wanted;
        std::vector<std::string> names;
        std::string hint;
    };
    // "lst" is one added letter away from "list" but two replaced letters from "get" and "set", so
    // only the nearest is named. "menu" equals "Menu" apart from case, which beats merely being
    // contained in "MainMenuEvo".
    const Case cases[] = {
        {"lst", {"list", "get", "set", "delete"}, " (did you mean list?)"},
        {"menu", {"MainMenuEvo", "Menu", "Startup"}, " (did you mean Menu?)"},
        {"Startp", {"Menu", "Startup"}, " (did you mean Startup?)"},
        {"--seco", {"--seconds", "--screen", "--scenes"}, " (did you mean --seconds?)"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::didYouMean(c.wanted, c.names), c.hint) << c.wanted;
}

TEST(NearestNames, ANameTooLongForAHintGetsNone) {
    // A hint for a path of 20,000 letters would compare every candidate with all of them.
    const std::string wanted(20000, 'a');
    // The first candidate is just one letter short of the wanted name, so closeness alone would
    // have suggested it.
    const std::vector<std::string> names = {std::string(19999, 'a'), "a"};
    EXPECT_EQ(host::didYouMean(wanted, names), "");
    EXPECT_EQ(host::didYouMean("aaa", {std::string(20000, 'a')}), "") << "nor is a name that long suggested";
}

TEST(NearestNames, ObjectPathsComeFromTheHierarchyUpToTheLengthAHintShows) {
    host::World world;
    // A chain far longer than a hint shows, with a "Deep" object at its far end.
    host::GameObject* parent = nullptr;
    // Each object becomes the parent of the next, so the path of "Deep" runs from N0 through N299
    // and is 1,394 characters long.
    for (int i = 0; i < 300; ++i) parent = &world.createObject("N" + std::to_string(i), parent);
    world.createObject("Deep", parent);
    // A child made before its parent.
    host::GameObject& child = world.createObject("Child");
    host::GameObject& late = world.createObject("Late");
    // "Child" still precedes "Late" in creation order, so its path has to follow the parent links
    // as they are now.
    child.transform().setParent(&late.transform());

    EXPECT_EQ(host::objectPathHint(world, "N0/N1/N3"), " (did you mean N0/N1/N2/N3?)");
    EXPECT_EQ(host::objectPathHint(world, "Child"), " (did you mean Late/Child?)");
    EXPECT_EQ(host::objectPathHint(world, "Deep"), "") << "a path longer than a hint shows is not offered";
}

TEST(NearestNames, JoinsAlternatives) {
    EXPECT_EQ(host::joinAlternatives({}), "");
    EXPECT_EQ(host::joinAlternatives({"A"}), "A");
    // Commas separate all but the last pair, which gets " or " unless the caller passes another
    // joiner.
    EXPECT_EQ(host::joinAlternatives({"A", "B", "C"}), "A, B or C");
    EXPECT_EQ(host::joinAlternatives({"A", "B"}, " and "), "A and B");
}

}  // namespace
