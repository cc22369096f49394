#include <gtest/gtest.h>

#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "tests/consent/ConsentWorld.h"

namespace {

using consent_test::ConsentWorld;
using Urls = std::vector<std::string>;

/// The three link components on one object, with the addresses as the scene gives them.
class LinksWorld : public ConsentWorld {
public:
    explicit LinksWorld(bool sceneAddresses) : ConsentWorld(consent_test::Stored{{"NPA", 0}}) {
        nlohmann::json newOpen = {{"class", "NewOpenURL"}}, moreGames = {{"class", "moregamesurl"}},
                       open = {{"class", "openurl"}};
        if (sceneAddresses) {
            auto page = [](const char* name) { return std::string("https://maker.test/") + name; };
            newOpen["fields"] = {{"privacyPolicyURL", page("privacy")},
                                 {"termsURL", page("terms")},
                                 {"adNetworkPrivacyURL", page("ads")},
                                 {"engineVendorPrivacyURL", page("engine")}};
            moreGames["fields"] = {{"tovelWorldURL", page("tovelworld")},
                                   {"brundaURL", page("brunda")},
                                   {"morvenURL", page("morven")},
                                   {"tovelHouseURL", page("tovelhouse")}};
            open["fields"] = {{"privacyPolicyURL", page("privacy2")}};
        }
        const nlohmann::json scene = {{"objects", {{{"id", "links"}, {"components", {newOpen, moreGames, open}}}}}};
        const bool loaded = t.world.loadScene("Menu", scene, "test");
        EXPECT_TRUE(loaded) << t.world.lastSceneError();
        t.frames(1);
    }
    /// Presses the button whose click list names `handler`, as the scene would.
    void press(const char* handler) { ASSERT_TRUE(t.world.sendMessage(object("links"), handler)); }
    const Urls& opened() { return t.world.app().openedURLs(); }
};

struct LinkCase {
    const char* handler;
    const char* page;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.handler; }

class LinkButtons : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkButtons, OpensItsOwnAddressAtEveryPressAndNothingElse) {
    LinksWorld w(true);
    w.press(GetParam().handler);
    w.press(GetParam().handler);
    const std::string url = std::string("https://maker.test/") + GetParam().page;
    EXPECT_EQ(w.opened(), (Urls{url, url}));
    EXPECT_FALSE(w.t.world.app().quitRequested());
    EXPECT_TRUE(w.t.lines().empty());
    EXPECT_EQ(w.backend->saveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, LinkButtons,
    ::testing::Values(LinkCase{"OpenPPURLNow", "privacy"}, LinkCase{"OpenEulaURLNow", "terms"},
                      LinkCase{"GooglePPURLNow", "ads"}, LinkCase{"VantorPPURLNow", "engine"},
                      LinkCase{"OpenTovelWorldURL", "tovelworld"}, LinkCase{"OpenBrundaURL", "brunda"},
                      LinkCase{"OpenMorvenURL", "morven"}, LinkCase{"OpenTovelHouseURL", "tovelhouse"},
                      LinkCase{"OpenURLNow", "privacy2"}),
    [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.handler); });

class QuitButtons : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitButtons, QuitWithoutOpeningOrSaving) {
    LinksWorld w(true);
    w.prefs().setInt("NPA", 1);  // a flip since the last accept
    w.press(GetParam());
    EXPECT_TRUE(w.t.world.app().quitRequested());
    EXPECT_TRUE(w.opened().empty());
    EXPECT_EQ(w.backend->saveCount(), 0);
    EXPECT_EQ(w.backend->lastSaved().at("NPA"), host::PreferencesBackend::Value(0));
}

INSTANTIATE_TEST_SUITE_P(Handlers, QuitButtons, ::testing::Values("CloseAppNow", "OpenPaidApp"));

TEST(LinkDefaults, PlaceholdersUntilTheMakerSetsTheAddresses) {
    LinksWorld w(false);
    for (const char* h : {"OpenPPURLNow", "OpenURLNow", "OpenEulaURLNow", "GooglePPURLNow", "VantorPPURLNow",
                          "OpenTovelWorldURL", "OpenBrundaURL", "OpenMorvenURL", "OpenTovelHouseURL"})
        w.press(h);
    const Urls& u = w.opened();
    ASSERT_EQ(u.size(), 9u);
    EXPECT_EQ(u[0], u[1]) << "both privacy buttons lead to the same page";
    EXPECT_NE(u[0], u[2]);
    for (const std::string& maker : {u[0], u[2]}) EXPECT_EQ(maker.rfind("https://example.com/", 0), 0u) << maker;
    EXPECT_EQ(u[3], "https://policies.google.com/privacy");
    EXPECT_EQ(u[4], "https://unity.com/legal/privacy-policy");
    const std::set<std::string> listings(u.begin() + 5, u.end());
    EXPECT_EQ(listings.size(), 4u);
    for (const std::string& listing : listings)
        EXPECT_EQ(listing.rfind("https://play.google.com/store/apps/details?id=", 0), 0u) << listing;
}

}  // namespace
