// Every catalogue against the English messages: complete, translated, the same placeholders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/locale/Catalogue.h"

namespace fs = std::filesystem;

namespace {

// One message as readPo() finds it. A message with plural forms has one translation for each of
// its msgstr lines.
struct Entry {
    std::string id;
    std::vector<std::string> translations;
    std::string comments;  // translator's and extracted comments
};

// Returns what stands between the first quote and the next unescaped one, which skips the keyword
// in front. \n and \t become a line break and a tab; any other escape just loses its backslash.
std::string unquote(const std::string& s) {
    std::string out;
    for (std::size_t i = s.find('"') + 1; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            ++i;
            out += s[i] == 'n' ? '\n' : s[i] == 't' ? '\t' : s[i];
        } else {
            out += s[i];
        }
    }
    return out;
}

// Just enough of the format to list the entries the tools wrote; the game reads the compiled files.
std::vector<Entry> readPo(const fs::path& file) {
    std::vector<Entry> entries;
    std::ifstream in(file);
    std::string line, comments;
    std::string* target = nullptr;
    Entry current;
    // Stores the entry read so far. One with an empty id is dropped, which covers the file's
    // header and the blank entry that exists before the first msgid.
    auto flush = [&] {
        if (!current.id.empty()) entries.push_back(current);
        current = Entry{};
    };
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            // Flag lines are skipped. Other comment lines gather here until the msgid that follows
            // them.
            if (line.rfind("#,", 0) != 0) comments += line + "\n";
        } else if (line.rfind("msgid \"", 0) == 0) {
            // The previous entry is complete only now, and must be stored before the new comments
            // and id go into current, because flush() empties it.
            flush();
            current.comments = comments;
            comments.clear();
            current.id = unquote(line);
            target = &current.id;
        } else if (line.rfind("msgid_plural", 0) == 0) {
            // The plural source text isn't kept, and without a target its continuation lines are
            // skipped too.
            target = nullptr;
        } else if (line.rfind("msgstr", 0) == 0) {
            current.translations.push_back(unquote(line));
            // Adding a translation may move the earlier strings in memory, so the target is taken
            // anew each time.
            target = &current.translations.back();
        } else if (line.rfind("\"", 0) == 0 && target != nullptr) {
            *target += unquote(line);
        }
    }
    // No further msgid follows the last entry, so it is stored here.
    flush();
    return entries;
}

std::set<std::string> placeholders(const std::string& s) {
    // As a set, the result ignores order and repetition: "{a} of {b}" and "{b}: {a}, {a}" compare
    // equal.
    std::set<std::string> out;
    static const std::regex brace(R"(\{\w+\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), brace); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

std::vector<std::string> sceneTexts() {
    std::set<std::string> texts;
    // A std::function rather than a plain lambda, because it calls itself for nested values.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                // A string under "text" is collected at any depth; an object or array under that
                // key is searched like any other.
                if (it.key() == "text" && it->is_string())
                    texts.insert(it->get<std::string>());
                else
                    walk(*it);
            }
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v);
        }
    };
    for (const auto& f : fs::directory_iterator(GAME_SCENE_DIR)) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        walk(nlohmann::json::parse(in));
    }
    // An empty text has nothing to translate.
    texts.erase("");
    return {texts.begin(), texts.end()};
}

std::vector<std::string> languages() {
    std::vector<std::string> out;
    for (const auto& f : fs::directory_iterator(GAME_LOCALE_SOURCE_DIR))
        if (f.path().extension() == ".po") out.push_back(f.path().stem().string());
    // Directories are listed in no fixed order; sorting makes the comparison with the expected
    // list possible.
    std::sort(out.begin(), out.end());
    return out;
}

const std::vector<Entry>& english() {
    // Read once and kept, since several tests and each language go through it.
    static const std::vector<Entry> entries = readPo(fs::path(GAME_LOCALE_SOURCE_DIR) / "game.pot");
    return entries;
}

TEST(Catalogues, TheLanguagesOfTheConsentRegionAreThere) {
    // The comparison is exact, so a language added to the folder must be added here as well, in
    // sorted place: "pt" comes before "pt_BR".
    const std::vector<std::string> expected = {"bg", "cs", "da", "de",    "el", "es", "et", "fi", "fr",
                                               "ga", "hr", "hu", "is",    "it", "lt", "lv", "mt", "nb",
                                               "nl", "pl", "pt", "pt_BR", "ro", "sk", "sl", "sv"};
    EXPECT_EQ(languages(), expected);
}

TEST(Catalogues, EveryTextOfEverySceneIsAnEnglishMessage) {
    std::set<std::string> ids;
    for (const Entry& e : english()) ids.insert(e.id);
    for (const std::string& text : sceneTexts()) EXPECT_TRUE(ids.count(text)) << "not in game.pot: " << text;
}

// The parameter is a catalogue's file name without its extension, such as "pt_BR".
class Catalogue : public ::testing::TestWithParam<std::string> {};

TEST_P(Catalogue, TranslatesEveryMessageWithItsPlaceholders) {
    const std::vector<Entry> entries = readPo(fs::path(GAME_LOCALE_SOURCE_DIR) / (GetParam() + ".po"));
    std::map<std::string, const Entry*> byId;
    // The pointers stay valid because entries isn't changed after this. If an id occurs twice, the
    // later entry counts.
    for (const Entry& e : entries) byId[e.id] = &e;
    for (const Entry& message : english()) {
        const auto it = byId.find(message.id);
        if (it == byId.end()) {
            // Carries on after a missing message, so one run lists them all.
            ADD_FAILURE() << GetParam() << " lacks: " << message.id;
            continue;
        }
        const Entry& e = *it->second;
        // Without any msgstr the loop below would check nothing and the message would pass
        // unnoticed.
        ASSERT_FALSE(e.translations.empty()) << message.id;
        for (const std::string& t : e.translations) {
            EXPECT_FALSE(t.empty()) << GetParam() << " leaves untranslated: " << message.id;
            EXPECT_EQ(placeholders(t), placeholders(message.id)) << GetParam() << ": " << t;
            // The same words as the English only where a name is kept or the translator says so.
            const bool kept = message.comments.find("the same in every language") != std::string::npos ||
                              e.comments.find("Written the same in") != std::string::npos ||
                              message.id.find_first_not_of("{}, countryinet") == std::string::npos;
            // Besides the two comment marks, a message is exempt if it consists only of the
            // characters listed above, as "{country}, {city}" does: it has no words to translate.
            if (t == message.id) { EXPECT_TRUE(kept) << GetParam() << " copies the English: " << t; }
        }
    }
    // The other direction: a translation whose English message is gone must be removed from the
    // catalogue.
    for (const Entry& e : entries) {
        const bool known =
            std::any_of(english().begin(), english().end(), [&](const Entry& m) { return m.id == e.id; });
        EXPECT_TRUE(known) << GetParam() << " has a message the game no longer has: " << e.id;
    }
}

TEST_P(Catalogue, TheCompiledFileGivesEverySceneTextItsTranslation) {
    std::string error;
    // Goes through the game's own loader and the resource folder, so a compiled file that lags
    // behind its source fails here even if the source is complete.
    const auto catalogue = host::Catalogue::load(std::string(GAME_RESOURCE_DIR) + "/locale", GetParam(), error);
    ASSERT_TRUE(catalogue) << error;
    for (const std::string& text : sceneTexts()) {
        const char* t = catalogue->find(text.c_str());
        // A null result means the message isn't there, and must be ruled out before the first
        // character is read.
        EXPECT_TRUE(t != nullptr && *t != '\0') << GetParam() << ": " << text;
    }
}

// The language becomes part of the test's name. GoogleTest allows only letters, digits and
// underscores there, which "pt_BR" satisfies and "pt-BR" would not.
INSTANTIATE_TEST_SUITE_P(Languages, Catalogue, ::testing::ValuesIn(languages()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
