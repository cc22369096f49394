/*
 * Checks that SingleGUIStyle::load returns one shared style per path and world, which outlives
 * scene changes, and that it returns an empty result when no usable file exists. The failure test
 * swaps in a resource directory of its own making.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "platform/log/Log.h"
#include "region/SingleGUIStyle.h"
#include "tests/region/PanelWorld.h"

namespace {

TEST(SingleGUIStyleTest, LoadsAStyleFileOnceAndKeepsItAcrossSceneLoads) {
    panels_test::PanelWorld w;
    auto first = SingleGUIStyle::load(w.world, "200percent/LabelStyle");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->style.fontSize, 32);
    EXPECT_EQ(first->style.alignment, host::TextAnchor::MiddleLeft);
    EXPECT_EQ(SingleGUIStyle::load(w.world, "200percent/LabelStyle"), first);
    EXPECT_NE(SingleGUIStyle::load(w.world, "100percent/LabelStyle"), first);
    // Not a scene component: searches for active components do not find it.
    EXPECT_EQ(w.world.findObjectOfType<SingleGUIStyle>(), nullptr);

    // An empty scene replaces the current one, so a style owned by scene objects would be lost
    // here.
    w.world.scenes().add("Empty", nlohmann::json{{"objects", nlohmann::json::array()}});
    ASSERT_TRUE(w.world.loadScene("Empty"));
    EXPECT_TRUE(first);
    EXPECT_EQ(SingleGUIStyle::load(w.world, "200percent/LabelStyle"), first);
}

TEST(SingleGUIStyleTest, MissingOrMalformedFileGivesNothing) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("gui-style-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Valid JSON, but the font size has the wrong type.
    std::ofstream(dir / "Broken.json") << "{\"fontSize\": \"large\"}";
    std::ofstream(dir / "Texture.png") << "not a style";

    testing_support::TestWorld t;
    t.world.setResources(std::make_unique<host::Resources>(dir, t.world.log()));
    EXPECT_FALSE(SingleGUIStyle::load(t.world, "Missing"));
    EXPECT_FALSE(SingleGUIStyle::load(t.world, "Texture"));
    // A missing file and one with another extension are silent; a style file that cannot be read
    // logs one warning.
    EXPECT_TRUE(t.log->lines().empty());
    EXPECT_FALSE(SingleGUIStyle::load(t.world, "Broken"));
    ASSERT_EQ(t.log->lines().size(), 1u);
    EXPECT_EQ(t.log->lines()[0].level, host::LogLevel::Warning);
    EXPECT_NE(t.log->lines()[0].text.find("Broken.json"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
