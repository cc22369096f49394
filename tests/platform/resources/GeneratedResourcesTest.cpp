/*
 * Checks the assembled textures and style files by loading them and comparing names, sizes, pixels
 * and JSON values. Most tests walk the density table, put its prefix before a resource path and
 * scale the expected numbers to match. Textures and styles go through the fixture's loader, whose
 * log is captured so that a test can also demand silence. The code table, the fallback list and
 * the licence are plain files read directly from disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Texture2D.h"

namespace host {
namespace {

// A file that cannot be opened gives an empty list, which the callers' checks on count or content
// then report. A final newline adds no empty entry.
std::vector<std::string> linesOf(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The prefix ends in a slash so that a resource path can be appended as it is; scale multiplies
// the pixel sizes of the 100 percent set.
struct Density {
    const char* prefix;
    int scale;
};
// The order counts: the style test takes entry 0 as the base and entry 1 as the doubled one.
constexpr Density kDensities[] = {{"100percent/", 1}, {"200percent/", 2}};

/// The resource folder the build assembles, read through the same loader the game uses.
class GeneratedResourcesTest : public ::testing::Test {
protected:
    // The default initialisers of all members have run by now, so capture_ already exists although
    // it is declared after log_.
    GeneratedResourcesTest() { log_.addSink(capture_); }

    // Must stay declared before resources_, which is constructed with it.
    Log log_;
    std::shared_ptr<CaptureLogSink> capture_ = std::make_shared<CaptureLogSink>();
    Resources resources_{GAME_RESOURCE_DIR, log_};
};

TEST_F(GeneratedResourcesTest, EveryTableCodeHasAFlagInEveryDensity) {
    const std::vector<std::string> codes = linesOf(GAME_SOURCE_DIR "/resources/country-codes.txt");
    // Stops the test here on an empty list, for which front() and back() would be undefined.
    ASSERT_EQ(codes.size(), 252u);
    EXPECT_EQ(codes.front(), "AD");
    EXPECT_EQ(codes.back(), "XX");
    for (const Density& density : kDensities) {
        for (const std::string& code : codes) {
            SCOPED_TRACE(density.prefix + code);
            auto flag = resources_.loadTexture(std::string(density.prefix) + "flags/" + code);
            ASSERT_NE(flag, nullptr);
            EXPECT_EQ(flag->name(), code);
            // A flag is 56 by 42 pixels at 100 percent and 112 by 84 at 200 percent.
            EXPECT_EQ(flag->width(), 56 * density.scale);
            EXPECT_EQ(flag->height(), 42 * density.scale);
        }
    }
    // Checked once for all 504 loads, 252 codes in two densities: not one may have logged a line.
    EXPECT_TRUE(capture_->lines().empty());
}

TEST_F(GeneratedResourcesTest, LoadingRingAndVignetteHaveTheirSizesAndTransparency) {
    for (const Density& density : kDensities) {
        SCOPED_TRACE(density.prefix);
        const struct {
            const char* name;
            int size;
        } expected[] = {{"loading", 32}, {"vignette", 64}};
        for (const auto& e : expected) {
            auto texture = resources_.loadTexture(std::string(density.prefix) + e.name);
            ASSERT_NE(texture, nullptr) << e.name;
            EXPECT_EQ(texture->name(), e.name);
            EXPECT_EQ(texture->width(), e.size * density.scale);
            EXPECT_EQ(texture->height(), e.size * density.scale);
            // Both are overlays: clear in the middle, so what lies below shows through.
            const int mid = texture->width() / 2;
            // Four bytes per pixel with alpha last. In the 32 pixel ring mid is 16, so the byte
            // read is (16 * 32 + 16) * 4 + 3 = 2115. Using mid for the row as well relies on the
            // image being square.
            EXPECT_EQ(texture->pixels()[(static_cast<std::size_t>(mid) * texture->width() + mid) * 4 + 3], 0) << e.name;
        }
    }
}

TEST_F(GeneratedResourcesTest, OnlyTheWithdrawnCodeWithoutAVectorFlagFallsBackToTheUnknownFlag) {
    // The package covers every code of the table but the Netherlands Antilles, dissolved in 2010;
    // that one shows the undetermined country's flag, never a made-up design.
    EXPECT_EQ(linesOf(GAME_RESOURCE_DIR "/fallback-flags.txt"), std::vector<std::string>{"AN"});
    for (const Density& density : kDensities) {
        auto unknown = resources_.loadTexture(std::string(density.prefix) + "flags/XX");
        auto withdrawn = resources_.loadTexture(std::string(density.prefix) + "flags/AN");
        ASSERT_NE(unknown, nullptr);
        ASSERT_NE(withdrawn, nullptr);
        // Compares the whole pixel buffers, so a design that merely resembles the unknown flag
        // does not pass.
        EXPECT_EQ(withdrawn->pixels(), unknown->pixels()) << density.prefix;
    }
    std::ifstream licence(GAME_RESOURCE_DIR "/flag-icons-LICENSE.txt");
    std::stringstream text;
    text << licence.rdbuf();
    // A licence file that is missing leaves the text empty, so the search fails and the test
    // reports it.
    EXPECT_NE(text.str().find("The MIT License"), std::string::npos);
}

/// A pixel of a flag, straight RGBA.
struct Pixel {
    // Ints rather than bytes, so that a failure message prints numbers and not characters.
    int r, g, b, a;
};

// Turns fractions of the width and height into a pixel, with row 0 at the top. At 56 by 42, u =
// 0.99 gives column 55 and v = 0.16 gives row 6. The min keeps a fraction of 1.0 on the last
// pixel; negative fractions are not handled.
Pixel pixelAt(const Texture2D& flag, double u, double v) {
    const int x = std::min(flag.width() - 1, static_cast<int>(u * flag.width()));
    const int y = std::min(flag.height() - 1, static_cast<int>(v * flag.height()));
    const auto* p = &flag.pixels()[(static_cast<std::size_t>(y) * flag.width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The tolerance applies to each colour channel on its own and includes the limit; alpha has to
// match exactly.
bool near(Pixel p, Pixel want, int tolerance) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
           std::abs(p.b - want.b) <= tolerance && p.a == want.a;
}

TEST_F(GeneratedResourcesTest, FlagsAreTheRealDesignsDrawnCrisplyToTheEdgeAtEveryDensity) {
    // Points across each flag (fractions of its width and height) with the colour the real design
    // has there. Corner points catch a bevel or frame; JE, GG and IM were made-up designs once.
    const struct {
        const char* code;
        double u, v;
        Pixel colour;
    } cases[] = {
        {"DE", 0.0, 0.0, {0, 0, 0, 255}},       {"DE", 0.99, 0.16, {0, 0, 0, 255}},
        {"DE", 0.5, 0.5, {255, 0, 0, 255}},     {"DE", 0.0, 0.99, {255, 204, 0, 255}},
        {"FR", 0.01, 0.5, {0, 0, 145, 255}},    {"FR", 0.5, 0.0, {255, 255, 255, 255}},
        {"FR", 0.99, 0.99, {225, 0, 15, 255}},  {"JE", 0.5, 0.9, {255, 255, 255, 255}},
        {"JE", 0.25, 0.75, {207, 20, 43, 255}}, {"JE", 0.0, 0.5, {255, 255, 255, 255}},
        {"GG", 0.03, 0.5, {232, 17, 45, 255}},  {"GG", 0.05, 0.05, {255, 255, 255, 255}},
        {"GG", 0.5, 0.5, {249, 221, 22, 255}},  {"IM", 0.02, 0.02, {186, 0, 0, 255}},
        {"IM", 0.98, 0.98, {186, 0, 0, 255}},
    };
    for (const Density& density : kDensities) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(density.prefix) + c.code + " at " + std::to_string(c.u) + "," +
                         std::to_string(c.v));
            auto flag = resources_.loadTexture(std::string(density.prefix) + "flags/" + c.code);
            ASSERT_NE(flag, nullptr);
            // Fractions let one table serve both densities: (0.25, 0.75) is pixel (14, 31) in the
            // small flag and (28, 63) in the large one.
            const Pixel p = pixelAt(*flag, c.u, c.v);
            EXPECT_TRUE(near(p, c.colour, 8)) << p.r << " " << p.g << " " << p.b << " " << p.a;
        }
    }
}

TEST_F(GeneratedResourcesTest, BandEdgesBlendInAtMostOnePixelAtEveryDensity) {
    // The German flag's three bands: every row is one of the three colours but the row where two
    // meet, so a scaled-up bitmap's soft or stepped edges show as extra rows.
    for (const Density& density : kDensities) {
        SCOPED_TRACE(density.prefix);
        auto flag = resources_.loadTexture(std::string(density.prefix) + "flags/DE");
        ASSERT_NE(flag, nullptr);
        int blended = 0;
        for (int y = 0; y < flag->height(); ++y) {
            // Aiming at the middle of the row keeps rounding in the division from landing on the
            // row above.
            const Pixel p = pixelAt(*flag, 0.5, (y + 0.5) / flag->height());
            const bool band =
                near(p, {0, 0, 0, 255}, 2) || near(p, {255, 0, 0, 255}, 2) || near(p, {255, 204, 0, 255}, 2);
            if (!band) ++blended;
        }
        // Three bands have two borders, with one mixed row allowed at each.
        EXPECT_LE(blended, 2);
    }
}

TEST_F(GeneratedResourcesTest, StylesExistPerDensityWithDoubledFontAt200Percent) {
    const std::set<std::string> alignments = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                              "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
    for (const char* style : {"LabelStyle", "InputFieldStyle"}) {
        SCOPED_TRACE(style);
        std::vector<nlohmann::json> perDensity;
        for (const Density& density : kDensities) {
            const auto text = resources_.loadText(std::string(density.prefix) + style, ".json");
            ASSERT_TRUE(text.has_value()) << density.prefix;
            // With exceptions turned off, broken JSON yields a discarded value, which is not an
            // object, so the next check fails instead of the parser throwing.
            const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
            ASSERT_TRUE(json.is_object()) << density.prefix;
            ASSERT_TRUE(json["fontSize"].is_number_integer());
            ASSERT_TRUE(json["color"].is_array());
            ASSERT_EQ(json["color"].size(), 4u);
            for (const auto& channel : json["color"]) {
                EXPECT_GE(channel.get<double>(), 0.0);
                EXPECT_LE(channel.get<double>(), 1.0);
            }
            EXPECT_EQ(alignments.count(json["alignment"].get<std::string>()), 1u);
            perDensity.push_back(json);
        }
        // Only the font size follows the density: 14 at 100 percent would need 28 at 200 percent.
        // Colour and alignment stay equal. Both entries exist here, since a failed ASSERT above
        // leaves the test.
        EXPECT_EQ(perDensity[1]["fontSize"].get<int>(), 2 * perDensity[0]["fontSize"].get<int>());
        EXPECT_EQ(perDensity[1]["color"], perDensity[0]["color"]);
        EXPECT_EQ(perDensity[1]["alignment"], perDensity[0]["alignment"]);
    }
}

}  // namespace
}  // namespace host
