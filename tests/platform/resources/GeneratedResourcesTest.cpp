#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace host {
namespace {

std::vector<std::string> linesOf(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Density {
    const char* prefix;
    int scale;
};
constexpr Density kDensities[] = {{"100percent/", 1}, {"200percent/", 2}};

/// The resource folder the build assembles, read through the same loader the game uses.
class GeneratedResourcesTest : public ::testing::Test {
protected:
    GeneratedResourcesTest() { log_.addSink(capture_); }

    Log log_;
    std::shared_ptr<CaptureLogSink> capture_ = std::make_shared<CaptureLogSink>();
    Resources resources_{GAME_RESOURCE_DIR, log_};
};

TEST_F(GeneratedResourcesTest, EveryTableCodeHasAFlagInEveryDensity) {
    const std::vector<std::string> codes = linesOf(GAME_SOURCE_DIR "/resources/country-codes.txt");
    ASSERT_EQ(codes.size(), 252u);
    EXPECT_EQ(codes.front(), "AD");
    EXPECT_EQ(codes.back(), "XX");
    for (const Density& density : kDensities) {
        for (const std::string& code : codes) {
            SCOPED_TRACE(density.prefix + code);
            auto flag = resources_.loadTexture(std::string(density.prefix) + "flags/" + code);
            ASSERT_NE(flag, nullptr);
            EXPECT_EQ(flag->name(), code);
            EXPECT_EQ(flag->width(), 56 * density.scale);
            EXPECT_EQ(flag->height(), 42 * density.scale);
        }
    }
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
            EXPECT_EQ(texture->pixels()[(static_cast<std::size_t>(mid) * texture->width() + mid) * 4 + 3], 0) << e.name;
        }
    }
}

TEST_F(GeneratedResourcesTest, RealFlagsAreScaledWithoutFlipOrShift) {
    const std::vector<std::string> placeholders = linesOf(GAME_RESOURCE_DIR "/placeholder-flags.txt");
    Resources sources(GAME_FLAG_SOURCE_DIR, log_);
    for (const char* code : {"DE", "FR", "GB", "US", "JP", "BR"}) {
        SCOPED_TRACE(code);
        std::string lower = code;
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        auto source = sources.loadTexture(lower);
        if (source == nullptr) GTEST_SKIP() << "built without source flags";
        ASSERT_EQ(std::count(placeholders.begin(), placeholders.end(), code), 0);

        for (const Density& density : kDensities) {
            SCOPED_TRACE(density.prefix);
            auto flag = resources_.loadTexture(std::string(density.prefix) + "flags/" + code);
            ASSERT_NE(flag, nullptr);
            // The target pixel under each source pixel's centre lies wholly inside that source
            // pixel (the scale is above 2), so it must carry the source colour unchanged.
            for (int sy = 0; sy < source->height(); ++sy) {
                for (int sx = 0; sx < source->width(); ++sx) {
                    const int x = (2 * sx + 1) * flag->width() / (2 * source->width());
                    const int y = (2 * sy + 1) * flag->height() / (2 * source->height());
                    const std::size_t from = (static_cast<std::size_t>(sy) * source->width() + sx) * 4;
                    const std::size_t to = (static_cast<std::size_t>(y) * flag->width() + x) * 4;
                    for (int channel = 0; channel < 4; ++channel) {
                        ASSERT_NEAR(flag->pixels()[to + channel], source->pixels()[from + channel], 1)
                            << "source pixel " << sx << "," << sy << " channel " << channel;
                    }
                }
            }
        }
    }
}

TEST_F(GeneratedResourcesTest, PlaceholderFlagsAreOnlyForCodesOfTheTable) {
    const std::vector<std::string> codes = linesOf(GAME_SOURCE_DIR "/resources/country-codes.txt");
    const std::set<std::string> known(codes.begin(), codes.end());
    for (const std::string& code : linesOf(GAME_RESOURCE_DIR "/placeholder-flags.txt")) {
        EXPECT_TRUE(known.count(code) == 1) << code;
        EXPECT_NE(code, "XX");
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
        EXPECT_EQ(perDensity[1]["fontSize"].get<int>(), 2 * perDensity[0]["fontSize"].get<int>());
        EXPECT_EQ(perDensity[1]["color"], perDensity[0]["color"]);
        EXPECT_EQ(perDensity[1]["alignment"], perDensity[0]["alignment"]);
    }
}

}  // namespace
}  // namespace host
