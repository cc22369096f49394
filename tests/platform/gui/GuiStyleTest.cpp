/*
 * Checks how text styles are read from JSON and how a skin looks them up by name. GuiStyle::parse
 * yields either a complete style or nothing plus an error text, and members left out keep their
 * defaults. The shipped style files go through the same parser. The skin tests cover the fallback
 * for unknown names and the independence of copied skins.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/GuiSkin.h"
#include "platform/gui/GuiStyle.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace {

using host::GuiStyle;
using host::TextAnchor;

struct BadStyle {
    const char* json;
    // A part of the error text that must appear, in most cases the offending member, so a file
    // refused for some other reason fails the test.
    const char* reason;
};

TEST(GuiStyleParse, RefusesMalformedFiles) {
    // Numbers can be valid JSON and still be refused: 1e39 and -1e300 lie beyond the range of a
    // float, whose largest value is about 3.4e38. A font size must be a whole number and not
    // negative.
    const BadStyle cases[] = {
        {"", "not valid JSON"},
        {"{\"fontSize\": 16", "not valid JSON"},
        {"[16]", "object"},
        {"{\"fontSize\": -1}", "fontSize"},
        {"{\"fontSize\": 12.5}", "fontSize"},
        {"{\"fontSize\": \"big\"}", "fontSize"},
        {"{\"color\": [1, 1]}", "color"},
        {"{\"color\": [1, 1, \"x\"]}", "color"},
        {"{\"alignment\": \"Middle\"}", "alignment"},
        {"{\"alignment\": 4}", "alignment"},
        {"{\"wordWrap\": 1}", "wordWrap"},
        {"{\"padding\": \"2\"}", "padding"},
        {"{\"padding\": 1e39}", "padding"},
        {"{\"margin\": -1e300}", "margin"},
        {"{\"color\": [1, 1e39, 1]}", "color"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(GuiStyle::parse(c.json, error).has_value());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(GuiStyleParse, ReadsEveryMemberAndDefaultsTheRest) {
    std::string error;
    const auto full = GuiStyle::parse(
        R"({"fontSize": 32, "color": [0.5, 0.25, 1], "alignment": "LowerRight", "wordWrap": true,
            "padding": 3, "margin": 2, "unknown": "ignored"})",
        error);
    ASSERT_TRUE(full.has_value()) << error;
    EXPECT_EQ(full->fontSize, 32);
    // Three colour components are enough; the missing alpha becomes 1.
    EXPECT_EQ(full->color, host::Vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(full->alignment, TextAnchor::LowerRight);
    EXPECT_TRUE(full->wordWrap);
    EXPECT_EQ(full->padding, 3.0f);
    EXPECT_EQ(full->margin, 2.0f);

    const auto empty = GuiStyle::parse("{}", error);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, GuiStyle{});
    // A style without a font size still yields a usable one through effectiveFontSize().
    EXPECT_EQ(empty->effectiveFontSize(), GuiStyle::kDefaultFontSize);
}

TEST(GuiStyleParse, ShippedStylesDoubleTheFontAtTheHigherDensity) {
    host::Log log;
    host::Resources resources("resources/styles", log);
    for (const char* name : {"LabelStyle", "InputFieldStyle"}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto low = resources.loadText(std::string("100percent/") + name, ".json");
        const auto high = resources.loadText(std::string("200percent/") + name, ".json");
        // Both files have to be loaded before they are dereferenced below, so a missing one ends
        // the test here.
        ASSERT_TRUE(low && high);
        const auto a = GuiStyle::parse(*low, error);
        const auto b = GuiStyle::parse(*high, error);
        ASSERT_TRUE(a && b) << error;
        // Only the font size scales with density: 16 at 100 percent would need 32 at 200 percent,
        // while the alignment stays the same.
        EXPECT_EQ(b->fontSize, 2 * a->fontSize);
        EXPECT_EQ(a->alignment, b->alignment);
    }
}

TEST(GuiSkinTest, UnknownStyleFallsBackToLabel) {
    host::GuiSkin skin;
    for (const char* name : {"box", "button", "label", "toggle", "textfield"}) EXPECT_TRUE(skin.has(name)) << name;
    EXPECT_EQ(skin.style("nope"), skin.label());
    EXPECT_EQ(skin.button().alignment, TextAnchor::MiddleCenter);
}

TEST(GuiSkinTest, StandardStylesFollowSetAndCopies) {
    host::GuiSkin skin;
    host::GuiStyle big = skin.button();
    big.fontSize = 40;
    skin.set("button", big);
    EXPECT_EQ(skin.button().fontSize, 40);
    // The copy must own its styles. If button() on the copy still led to the styles of the
    // original, the set below would change both skins.
    host::GuiSkin copy = skin;
    big.fontSize = 50;
    copy.set("button", big);
    EXPECT_EQ(copy.button().fontSize, 50);
    EXPECT_EQ(skin.button().fontSize, 40);
    skin = copy;
    // Overwriting the source after the assignment must not reach skin, which keeps the 50 it was
    // given.
    copy.set("button", host::GuiStyle{});
    EXPECT_EQ(skin.button().fontSize, 50);
}

}  // namespace
