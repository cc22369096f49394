// Every screen in every language: each text fits its box, words whole, with every glyph in the
// installed fonts, measured as the pictures set the text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "consent/BirthDateForm.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/locale/Localization.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/render/GuiPainter.h"
#include "platform/render/RetainedUiPainter.h"
#include "platform/render/TextPainter.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// The language list and every loaded screen read this same folder, so each language that is listed
// is one the screens can switch to.
const std::string kLocale = std::string(GAME_RESOURCE_DIR) + "/locale";

// English is put in by hand ahead of the languages found in the folder. The names are copied out
// before the local Localization goes away.
std::vector<std::string> languages() {
    std::vector<std::string> out = {"en"};
    host::Localization l;
    l.setFolder(kLocale);
    out.insert(out.end(), l.available().begin(), l.available().end());
    return out;
}

struct Size {
    int width, height;
    float dpi;
};
// Two wide shapes and a tall one, each with its own density, since a text can fit one shape and
// overflow another: 1280x720 is 1.78 times as wide as high, 2400x1080 is 2.22 times.
constexpr Size kSizes[] = {{1280, 720, 96.0f}, {720, 1280, 320.0f}, {2400, 1080, 400.0f}};
struct Shown {
    const char* scene;
    // The consent panel's style: the game's own, or by the book (Reject all, the purposes).
    const char* consentStyle;
};
// Startup and PrivacyChoices come twice, once in each consent style, because the style changes
// which texts they show.
const Shown kScenes[] = {{"Startup", "as-designed"},        {"Startup", "by-the-book"},
                         {"PrivacyChoices", "by-the-book"}, {"Menu", "as-designed"},
                         {"PrivacyChoices", "as-designed"}, {"BigHouseEvo", "as-designed"},
                         {"AnimationDemo", "as-designed"},  {"AdBreak", "as-designed"}};

/// A shipped scene at a screen size, loaded once and shown in one language after another.
struct Screen : testing_support::TestWorld {
    // All settings must be in place before loadScene: the component types, the consent style, the
    // folders, the density and the screen size. The three frames run only after a successful load,
    // so a test must check loaded before it trusts anything on the screen.
    Screen(const Shown& shown, const Size& s) {
        registerAllComponents(world.types());
        auto resources = std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log());
        // The style is passed with its quotes as part of the value, so by-the-book arrives as
        // "by-the-book".
        resources->overrideSetting("consent", "style", std::string("\"") + shown.consentStyle + "\"");
        world.setResources(std::move(resources));
        world.scenes().setDirectory(GAME_SCENE_DIR);
        world.localization().setFolder(kLocale);
        world.input().setDpi(s.dpi);
        world.setScreen(host::Screen{s.width, s.height});
        // Fixes the country, so the texts that depend on it are the same on every machine; the
        // screens test later expects "Deutschland, Europa" among them.
        world.prefs().setString("CountryCode", "DE");
        loaded = world.loadScene(shown.scene);
        if (loaded) frames(3);
    }
    bool loaded = false;
};

// Gathers what goes wrong instead of stopping at the first failure, so one run names every text
// that does not fit. It also remembers which texts came by and how many were measured, to prove
// that the loops really saw the screens.
struct Problems {
    std::vector<std::string> lines;
    std::size_t checked = 0;
    // The transparent std::less<> lets find() take a string_view without building a string first.
    std::set<std::string, std::less<>> seen;
    // Empty texts are neither measured nor counted. One text can add two lines: one for its size
    // and one for its glyphs.
    void check(host::render::TextPainter& painter, const host::Rect& rect, std::string_view text,
               const host::render::TextLook& look, const std::string& where) {
        if (text.empty()) return;
        ++checked;
        if (seen.find(text) == seen.end()) seen.emplace(text);
        const host::render::TextFit f = painter.fit(rect, text, look);
        if (!f.fits)
            lines.push_back(where + ": '" + std::string(text) + "' does not fit " + std::to_string(rect.width) + "x" +
                            std::to_string(rect.height) + " (" + std::to_string(f.width) + "x" +
                            std::to_string(f.height) + " at size " + std::to_string(f.size) + ")");
        if (f.unknownGlyphs > 0) lines.push_back(where + ": '" + std::string(text) + "' has glyphs no font has");
    }
};

// Each of the 8 scene entries is loaded at each of the 3 sizes, 24 loads in all, and every
// language is then switched in place on the loaded screen. Immediate-mode texts are taken from the
// draw list, retained ones from the layout, and both go through Problems::check.
TEST(EveryLanguage, EveryScreenFitsItsTextsAtPhoneAndDesktopSizes) {
    // The form's messages appear only after a bad date: each is put in its place in turn.
    std::vector<BirthDateForm::Problem> messages;
    // Each pair is a different mistake when the present is June 2024: no year, letters in the
    // year, a year far ahead, a year long past, no month, month 13, and December 2024, which has
    // not come yet.
    for (const auto& [year, month] : std::vector<std::pair<const char*, const char*>>{
             {"", ""}, {"2010x", ""}, {"3000", ""}, {"1800", ""}, {"2010", ""}, {"2010", "13"}, {"2024", "12"}}) {
        std::int32_t y = 0, mo = 0;
        messages.push_back(BirthDateForm::problemOf(year, month, 2024, 6, y, mo));
    }
    host::render::TextPainter painter;
    Problems problems;
    const std::vector<std::string> all = languages();
    // Without this, a wrong locale folder would leave English alone and the test would pass having
    // checked almost nothing.
    ASSERT_GT(all.size(), 20u);
    for (const Shown& shown : kScenes) {
        const std::string scene = std::string(shown.scene) + " (" + shown.consentStyle + ")";
        for (const Size& size : kSizes) {
            Screen t(shown, size);
            ASSERT_TRUE(t.loaded) << scene << ": " << t.world.lastSceneError();
            // Only a screen with the birth date form has this object; on the others form stays
            // null and the message rounds shrink to one.
            host::GameObject* formObject = t.world.findByPath("UI/Form/Message");
            host::Text* form = formObject != nullptr ? formObject->getComponent<host::Text>() : nullptr;
            for (const std::string& language : all) {
                std::string error;
                ASSERT_TRUE(t.world.localization().use(language, error)) << error;
                // A frame must run after the switch, or the draw list would still hold the texts
                // of the language before.
                t.frames(1);
                const std::string where =
                    scene + " " + language + " " + std::to_string(size.width) + "x" + std::to_string(size.height);
                for (const host::DrawCommand& cmd : t.world.gui().drawList()) {
                    if (cmd.kind == host::DrawKind::TextField) continue;
                    problems.check(painter, host::render::GuiPainter::textRect(cmd), cmd.text,
                                   host::render::GuiPainter::lookOf(cmd), where);
                }
                const std::size_t rounds = form != nullptr ? messages.size() : 1;
                for (std::size_t round = 0; round < rounds; ++round) {
                    if (form != nullptr) form->setMessage(messages[round].message, messages[round].numbers);
                    // The layout is built again in each round, after the message is set, so it is
                    // measured on the screen as it then stands.
                    host::UiLayout layout;
                    for (const auto& n : layout.build(t.world)) {
                        const auto* label = n.object->getComponent<host::Text>();
                        if (label == nullptr || !label->enabled() || label->developerLabel) continue;
                        // The form's other texts were checked in the first round.
                        if (round > 0 && label != form) continue;
                        // The layout's scale goes into the look, so that the font size and the
                        // rectangle are in the same units.
                        problems.check(painter, n.rect, label->shown(),
                                       host::render::RetainedUiPainter::lookOf(*label, n.scale), where);
                    }
                }
            }
        }
    }
    for (const std::string& p : problems.lines) ADD_FAILURE() << p;
    // Both panels were shown: the by-the-book one's first layer too.
    for (const char* text : {"Accept", "Reject all", "Manage options", "Alle ablehnen", "Deutschland, Europa"})
        EXPECT_TRUE(problems.seen.count(text)) << "never shown: " << text;
    // Each language's texts on each screen at each size, and the form's messages.
    EXPECT_GT(problems.checked, all.size() * std::size(kScenes) * std::size(kSizes) * 5);
}

// Looks only for missing glyphs, not for fit, so it needs no scene and also covers messages that
// no screen in the other test shows.
TEST(EveryLanguage, EveryTranslationHasAGlyphForEachCharacter) {
    // Every message of every catalogue, drawn or not yet: the messages listed in the template.
    std::vector<std::string> ids;
    std::ifstream pot(fs::path(GAME_LOCALE_SOURCE_DIR) / "game.pot");
    // At least one character is required between the quotes, which passes over the empty msgid of
    // the template's header. The raw string needs its own delimiter because the pattern itself
    // contains a bracket followed by a quote.
    static const std::regex msgid(R"re(^msgid "(.+)"$)re");
    for (std::string line; std::getline(pot, line);) {
        std::smatch m;
        if (std::regex_match(line, m, msgid)) ids.push_back(m[1]);
    }
    // A template that cannot be opened yields no lines and so no ids; this stops the loops below
    // from passing on an empty list.
    ASSERT_GT(ids.size(), 40u);
    host::render::TextPainter painter;
    host::render::TextLook look;
    host::Localization l;
    l.setFolder(kLocale);
    for (const std::string& language : languages()) {
        std::string error;
        ASSERT_TRUE(l.use(language, error)) << error;
        for (const std::string& id : ids) {
            const std::string_view text = l.text(id);
            // The rectangle is just a roomy one to call fit() with; whether the text fits it is
            // not looked at.
            EXPECT_EQ(painter.fit(host::Rect{0, 0, 4000, 100}, text, look).unknownGlyphs, 0)
                << language << ": '" << text << "'";
        }
    }
}

}  // namespace
