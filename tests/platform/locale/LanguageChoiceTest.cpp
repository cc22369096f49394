/*
 * Checks the steps from a device's settings to a catalogue with tables of inputs and results.
 * deviceTag() picks a locale variable, tagOfLocale() turns a locale name into a language tag, and
 * along() matches a tag with the catalogues at hand. An empty string stands for "no language" in
 * all three.
 */
#include "platform/locale/LanguageChoice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using host::LanguageChoice;

TEST(LanguageChoice, ALocaleNameGivesItsLanguageTag) {
    // Encoding and modifier don't show in the tag and the underscore becomes a hyphen. Names that
    // aren't a well-formed language, including one with a path in it, give nothing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de_AT.UTF-8", "de-AT"},
        {"el_GR@euro", "el-GR"},
        {"fi", "fi"},
        {"pt_BR.utf8", "pt-BR"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {"x", ""},
        {"de_DE/../x", ""},
    };
    for (const auto& [locale, tag] : cases) EXPECT_EQ(LanguageChoice::tagOfLocale(locale), tag) << locale;
}

TEST(LanguageChoice, TheFirstSetLocaleVariableDecidesAsTheCLibraryReadsThem) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string tag;
    };
    const std::vector<Case> cases = {
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "it_IT"}}, "fr-FR"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "it_IT"}}, "de-DE"},
        {{{"LANG", "it_IT"}}, "it-IT"},
        // "C" names no language, and the later variables are not asked.
        {{{"LC_ALL", "C"}, {"LANG", "it_IT"}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const auto lookup = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            // Null for a variable that isn't set, as getenv() does, against "" for one set to
            // nothing; the second case expects the empty one to be passed over. The pointer leads
            // into the case's own map, which outlives the call.
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(LanguageChoice::deviceTag(lookup), c.tag) << c.tag;
    }
}

TEST(LanguageChoice, ACatalogueIsFoundAlongTheTag) {
    // English isn't listed, yet "en" and "en-IE" must give "en". A region without its own
    // catalogue falls back to the language, so pt-PT gives pt, and "no" is served by "nb".
    const std::vector<std::string> available = {"de", "nb", "pt", "pt_BR"};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de", "de"}, {"de-AT", "de"}, {"DE-at", "de"}, {"pt-BR", "pt_BR"}, {"pt_br", "pt_BR"}, {"pt-PT", "pt"},
        {"pt", "pt"}, {"no", "nb"},    {"nb-NO", "nb"}, {"en", "en"},       {"en-IE", "en"},    {"ja", ""},
        {"", ""},     {"d", ""},       {"de-", ""},     {"../../etc", ""},  {"sr-Latn-RS", ""},
    };
    for (const auto& [tag, name] : cases) EXPECT_EQ(LanguageChoice::along(tag, available), name) << tag;
}

}  // namespace
