/*
 * Tests setting overrides of the form FILE.KEY=VALUE in two halves. SettingOption::parse turns the
 * argument into a file name, a key path and JSON text, and host::Resources puts such a value in
 * place of the stored one when it serves the file. Parsing needs a folder with settings files,
 * because the names and the kinds of value it accepts are checked against what those files hold.
 * The last test hands overrideSetting its three parts directly, so it does not depend on parse.
 */
#include "app/SettingOption.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "tests/support/TempDirectory.h"

namespace {

/// A resource folder with two small settings files.
struct SettingsFolder {
    TempDirectory dir;
    // The stored values set the kinds that the tests rely on: text in consent.json, and a number,
    // a boolean and a nested list in tcf.json. Each stream is a temporary, so its file is closed
    // and complete at the end of the statement.
    SettingsFolder() {
        std::filesystem::create_directories(dir.path() / "settings");
        std::ofstream(dir.path() / "settings" / "consent.json")
            << R"({"style": "as-designed", "askAgain": "every-start"})";
        std::ofstream(dir.path() / "settings" / "tcf.json")
            << R"({"cmpId": 4095, "purposeOneTreatment": false, "personalisedAdsAllowed": {"purposes": [1, 2]}})";
    }
};

TEST(SettingOption, NamesAMemberOfAFileAndReadsTheValueAsTheFileHoldsIt) {
    SettingsFolder f;
    struct Case {
        const char* argument;
        const char* file;
        const char* keyPath;
        const char* json;
    };
    // The first dot ends the file name and later dots stay in the key path. The first '=' ends the
    // key, so "a=b" survives as a value. Text comes out as quoted JSON whether or not the argument
    // quoted it, since the stored value is text.
    const Case cases[] = {
        {"consent.style=by-the-book", "consent", "style", R"("by-the-book")"},
        {"consent.askAgain=\"when-needed\"", "consent", "askAgain", R"("when-needed")"},
        {"tcf.cmpId=300", "tcf", "cmpId", "300"},
        {"tcf.purposeOneTreatment=true", "tcf", "purposeOneTreatment", "true"},
        {"tcf.personalisedAdsAllowed.purposes=[1,2,3]", "tcf", "personalisedAdsAllowed.purposes", "[1,2,3]"},
        {"consent.style=a=b", "consent", "style", R"("a=b")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        SettingOption o;
        std::string error;
        ASSERT_TRUE(SettingOption::parse(c.argument, f.dir.path(), o, error)) << error;
        EXPECT_EQ(o.file, c.file);
        EXPECT_EQ(o.keyPath, c.keyPath);
        EXPECT_EQ(o.json, c.json);
    }
}

TEST(SettingOption, AnUnknownFileOrKeyOrAnotherKindIsRefusedWithTheNearestNames) {
    SettingsFolder f;
    // Messages are compared whole, so the wording and the order of the listed files are fixed
    // here. For a nested key the hint names just the last part, "purposes". The last three cases
    // fail on the form of the argument and so get the same message.
    const std::pair<const char*, const char*> cases[] = {
        {"consnt.style=x",
         "--setting consnt.style=x: no settings file 'consnt' (did you mean consent?); the files are consent and tcf"},
        {"consent.styl=x", "--setting consent.styl=x: settings/consent.json has no 'styl' (did you mean style?)"},
        {"tcf.personalisedAdsAllowed.purpose=[1]",
         "--setting tcf.personalisedAdsAllowed.purpose=[1]: settings/tcf.json has no "
         "'personalisedAdsAllowed.purpose' (did you mean purposes?)"},
        {"tcf.cmpId=abc", "--setting tcf.cmpId=abc: tcf.cmpId takes a number, got text"},
        {"consent.style=3", "--setting consent.style=3: consent.style takes text, got a number"},
        {"consent.style", "--setting consent.style: expected FILE.KEY=VALUE, e.g. consent.style=by-the-book"},
        {"style=x", "--setting style=x: expected FILE.KEY=VALUE, e.g. consent.style=by-the-book"},
        {"../x.y=1", "--setting ../x.y=1: expected FILE.KEY=VALUE, e.g. consent.style=by-the-book"},
    };
    for (const auto& [argument, message] : cases) {
        SettingOption o;
        std::string error;
        EXPECT_FALSE(SettingOption::parse(argument, f.dir.path(), o, error)) << argument;
        EXPECT_EQ(error, message);
    }
}

TEST(SettingOption, TheResourcesServeTheFileWithTheValueReplaced) {
    SettingsFolder f;
    host::Log log;
    host::Resources resources(f.dir.path(), log);
    resources.overrideSetting("tcf", "personalisedAdsAllowed.purposes", "[7]");
    // A second override of the same file must add to the first, not replace it; both are checked
    // below.
    resources.overrideSetting("tcf", "cmpId", "300");
    const auto text = resources.loadText("settings/tcf", ".json");
    ASSERT_TRUE(text);
    const auto doc = nlohmann::json::parse(*text);
    EXPECT_EQ(doc["cmpId"], 300);
    EXPECT_EQ(doc["personalisedAdsAllowed"]["purposes"], nlohmann::json::parse("[7]"));
    EXPECT_EQ(doc["purposeOneTreatment"], false) << "the rest stays";
    // No override names consent, so its stored value must come through although tcf has two.
    EXPECT_EQ(nlohmann::json::parse(*resources.loadText("settings/consent", ".json"))["style"], "as-designed");
}

}  // namespace
