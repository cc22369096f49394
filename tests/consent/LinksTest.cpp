/*
 * Sends click messages to the three link components and checks which addresses the app is asked to
 * open, whether it is asked to quit, and that nothing is saved. LinksWorld writes an optional
 * settings/links.json to a temporary folder, points the world at that folder and only then loads
 * an object with the components. A press goes through sendMessage with the handler's name, and the
 * outcome is read from the app, the log and the backend. The tests cover a full settings file, a
 * missing one, a partial one and malformed ones.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/resources/Resources.h"
#include "tests/consent/ConsentWorld.h"
#include "tests/support/TempDirectory.h"

namespace {

using consent_test::ConsentWorld;
using Urls = std::vector<std::string>;

/// The three link components on one object; with `settings`, the resources hold that link file.
class LinksWorld : public ConsentWorld {
public:
    // Empty `settings` writes no file, but the resources still point at the temporary folder, so
    // the file is simply absent there. The NPA seed of 0 gives the quit tests a saved value to
    // compare with.
    explicit LinksWorld(const std::string& settings) : ConsentWorld(consent_test::Stored{{"NPA", 0}}) {
        if (!settings.empty()) {
            std::filesystem::create_directories(resources.path() / "settings");
            std::ofstream(resources.path() / "settings" / "links.json") << settings;
        }
        // Installed before the scene loads, so the components find this folder whether they read
        // the file at the start or at a press.
        t.world.setResources(std::make_unique<host::Resources>(resources.path(), t.world.log()));
        const nlohmann::json scene = {
            {"objects",
             {{{"id", "links"},
               {"components", {{{"class", "NewOpenURL"}}, {{"class", "moregamesurl"}}, {{"class", "openurl"}}}}}}}};
        const bool loaded = t.world.loadScene("Menu", scene, "test");
        EXPECT_TRUE(loaded) << t.world.lastSceneError();
        t.frames(1);
    }
    /// Presses the button whose click list names `handler`, as the scene would.
    void press(const char* handler) { ASSERT_TRUE(t.world.sendMessage(object("links"), handler)); }
    const Urls& opened() { return t.world.app().openedURLs(); }

    // Built after the base class and before the constructor's body, which writes into it.
    TempDirectory resources;
};

// Each address ends in its own key, so a handler that reads the wrong setting opens a visibly
// different page.
std::string makerSettings() {
    nlohmann::json j;
    for (const char* key : {"privacyPolicy", "terms", "adNetworkPrivacy", "engineVendorPrivacy", "tovelWorldStore",
                            "brundaStore", "morvenStore", "tovelHouseStore"})
        j[key] = std::string("https://maker.test/") + key;
    return j.dump();
}

// `page` is the settings key, and so also the last part of the address makerSettings gives it.
struct LinkCase {
    const char* handler;
    const char* page;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.handler; }

class LinkButtons : public ::testing::TestWithParam<LinkCase> {};

// Two presses must give two equal entries: a handler that worked only once, or opened a second
// page, would change the list. The empty log also shows that a complete file draws no warning.
TEST_P(LinkButtons, OpensItsOwnAddressAtEveryPressAndNothingElse) {
    LinksWorld w(makerSettings());
    w.press(GetParam().handler);
    w.press(GetParam().handler);
    const std::string url = std::string("https://maker.test/") + GetParam().page;
    EXPECT_EQ(w.opened(), (Urls{url, url}));
    EXPECT_FALSE(w.t.world.app().quitRequested());
    EXPECT_TRUE(w.t.lines().empty());
    EXPECT_EQ(w.backend->saveCount(), 0);
}

// The generator at the end names each case after its handler, so the handlers here must stay
// unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Handlers, LinkButtons,
    ::testing::Values(LinkCase{"OpenPPURLNow", "privacyPolicy"}, LinkCase{"OpenEulaURLNow", "terms"},
                      LinkCase{"GooglePPURLNow", "adNetworkPrivacy"}, LinkCase{"VantorPPURLNow", "engineVendorPrivacy"},
                      LinkCase{"OpenTovelWorldURL", "tovelWorldStore"}, LinkCase{"OpenBrundaURL", "brundaStore"},
                      LinkCase{"OpenMorvenURL", "morvenStore"}, LinkCase{"OpenTovelHouseURL", "tovelHouseStore"},
                      // The same setting as OpenPPURLNow: one privacy-policy address for the game.
                      LinkCase{"OpenURLNow", "privacyPolicy"}),
    [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.handler); });

class QuitButtons : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitButtons, QuitWithoutOpeningOrSaving) {
    LinksWorld w(makerSettings());
    // The flip lives only in the store's memory. The backend's last saved map must still hold the
    // seeded 0, which shows that quitting does not write pending changes.
    w.prefs().setInt("NPA", 1);  // a flip since the last accept
    w.press(GetParam());
    EXPECT_TRUE(w.t.world.app().quitRequested());
    EXPECT_TRUE(w.opened().empty());
    EXPECT_EQ(w.backend->saveCount(), 0);
    EXPECT_EQ(w.backend->lastSaved().at("NPA"), host::PreferencesBackend::Value(0));
}

INSTANTIATE_TEST_SUITE_P(Handlers, QuitButtons, ::testing::Values("CloseAppNow", "OpenPaidApp"));

// The list fills in press order: 0 and 1 are the privacy buttons, 2 the terms, 3 and 4 the two
// vendor pages, 5 to 8 the store listings. Reordering the handlers breaks the indexes below.
TEST(LinkDefaults, PlaceholdersUntilTheMakerSetsTheAddresses) {
    LinksWorld w("");
    for (const char* h : {"OpenPPURLNow", "OpenURLNow", "OpenEulaURLNow", "GooglePPURLNow", "VantorPPURLNow",
                          "OpenTovelWorldURL", "OpenBrundaURL", "OpenMorvenURL", "OpenTovelHouseURL"})
        w.press(h);
    const Urls& u = w.opened();
    ASSERT_EQ(u.size(), 9u);
    EXPECT_EQ(u[0], u[1]) << "both privacy buttons lead to the same page";
    EXPECT_NE(u[0], u[2]);
    // A search by rfind from position 0 can match only at the start, so this is a prefix test.
    for (const std::string& maker : {u[0], u[2]}) EXPECT_EQ(maker.rfind("https://example.com/", 0), 0u) << maker;
    EXPECT_EQ(u[3], "https://policies.google.com/privacy");
    EXPECT_EQ(u[4].rfind("https://example.com/", 0), 0u) << "the maker sets the engine vendor's page";
    // Duplicates collapse in the set, so a size of 4 means the four listings differ.
    const std::set<std::string> listings(u.begin() + 5, u.end());
    EXPECT_EQ(listings.size(), 4u);
    for (const std::string& listing : listings)
        EXPECT_EQ(listing.rfind("https://example.com/", 0), 0u) << "the maker sets the store listings: " << listing;
}

// A key left out is not an error, so the partial file logs nothing. The other three files each
// draw a warning and leave the privacy address at its placeholder.
TEST(LinkDefaults, APartialOrMalformedSettingsFileKeepsThePlaceholders) {
    const struct {
        const char* what;
        std::string settings;
        const char* privacy;
        const char* warning;
    } cases[] = {
        {"partial", R"({"privacyPolicy": "https://maker.test/privacy"})", "https://maker.test/privacy", ""},
        {"not JSON", "{", "https://example.com/privacy", "settings/links.json: not a JSON object"},
        {"unknown key", R"({"privacy": "https://maker.test/p"})", "https://example.com/privacy",
         "unknown address 'privacy'"},
        {"not a web address", R"({"privacyPolicy": "ftp://maker.test/privacy"})", "https://example.com/privacy",
         "'privacyPolicy' is not an http:// or https:// address"},
    };
    // Each case gets a new world, so the opened list and the log hold nothing from the case
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinksWorld w(c.settings);
        w.press("OpenURLNow");
        w.press("OpenPPURLNow");
        EXPECT_EQ(w.opened(), (Urls{c.privacy, c.privacy}));
        const auto lines = w.t.lines();
        if (*c.warning == '\0') {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_FALSE(lines.empty());
            // Only part of the line is matched, so the text around the message may vary, but it
            // must be the first line logged.
            EXPECT_NE(lines.front().find(c.warning), std::string::npos) << lines.front();
        }
    }
}

}  // namespace
