// The glyph atlas takes a character its main font lacks from a fallback font, as pango does, so
// the gl renderer draws a glyph where cairo draws one instead of '?'.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/AtlasText.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/TextPainter.h"
#include "tests/app/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

// Devanagari KA: not in DejaVu Sans, in GNU FreeFont.
constexpr std::uint32_t kKa = 0x0915;
constexpr const char* kKaText = "\xE0\xA4\x95";

std::vector<std::string> atlasFonts() {
    std::vector<std::string> fonts;
    std::stringstream list(GAME_ATLAS_FONTS);
    for (std::string font; std::getline(list, font, '|');) fonts.push_back(font);
    return fonts;
}

TEST(GlyphFallback, ACharacterTheMainFontLacksComesFromTheFallbackFont) {
    const TempDirectory dir("glyph-fallback");
    const std::string text = (dir.path() / "texts.txt").string();
    std::ofstream(text) << "Namaste " << kKaText << "\n";
    const auto make = [&](const std::string& atlas, std::vector<std::string> fonts) {
        std::vector<std::string> args = {atlas};
        args.insert(args.end(), fonts.begin(), fonts.end());
        args.push_back(text);
        return app_test::runProcess(SDFATLAS_PATH, args);
    };
    const std::vector<std::string> fonts = atlasFonts();
    ASSERT_EQ(fonts.size(), 5u);
    ASSERT_EQ(fonts[2], "--fallback");

    // The main fonts alone have no glyph for it, and say so.
    const std::string alone = (dir.path() / "alone.sdf").string();
    const auto without = make(alone, {fonts[0], fonts[1]});
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_NE(without.out.find("no font has U+0915"), std::string::npos) << without.out;
    std::string error;
    host::render::GlyphAtlas mainOnly;
    ASSERT_TRUE(mainOnly.load(alone, error)) << error;
    EXPECT_EQ(mainOnly.face(false).find(kKa), nullptr);

    const std::string withFallback = (dir.path() / "fallback.sdf").string();
    const auto with = make(withFallback, fonts);
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.out.find("no font has"), std::string::npos) << with.out;
    host::render::GlyphAtlas atlas;
    ASSERT_TRUE(atlas.load(withFallback, error)) << error;
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        const host::render::GlyphAtlas::Glyph* ka = atlas.face(bold).find(kKa);
        ASSERT_NE(ka, nullptr);
        EXPECT_GT(ka->w, 0);
        EXPECT_GT(ka->advance, 0.3f);
        // The main font's glyphs and line metrics stay its own.
        EXPECT_EQ(atlas.face(bold).ascender, mainOnly.face(bold).ascender);
        EXPECT_EQ(atlas.face(bold).find('N')->advance, mainOnly.face(bold).find('N')->advance);

        // As wide as pango, falling back by itself, sets it.
        host::render::TextPainter pango;
        host::render::AtlasText fromAtlas(atlas);
        EXPECT_NEAR(fromAtlas.width(kKaText, 32.0f, bold), pango.width(kKaText, 32.0f, bold), 2.0f);
    }
}

}  // namespace
