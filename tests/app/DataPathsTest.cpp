#include "app/DataPaths.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

/// A scratch folder with installed-looking data trees made on demand.
class DataPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("datapaths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string share(const std::string& at) {
        fs::create_directories(root_ / at / "gdpr_game" / "scenes");
        fs::create_directories(root_ / at / "gdpr_game" / "resources");
        return (root_ / at).string();
    }
    std::string path(const std::string& rel) const { return (root_ / rel).string(); }

    fs::path root_;
};

TEST_F(DataPathsTest, SearchOrder) {
    const std::string beside = share("prefix/share");
    const std::string xdgA = share("xdg-a");
    const std::string xdgB = share("xdg-b");
    const std::string exe = path("prefix/bin/sceneplay");
    const std::string xdg = path("missing") + ":relative/share:" + xdgA + ":" + xdgB;

    // Beside the binary first.
    EXPECT_EQ(findDataPaths(exe, xdg.c_str(), "", "", "").scenes, beside + "/gdpr_game/scenes");
    // Then the first XDG folder that has the data; relative entries do not count.
    fs::remove_all(beside);
    const DataPaths viaXdg = findDataPaths(exe, xdg.c_str(), "", "", "");
    EXPECT_EQ(viaXdg.scenes, xdgA + "/gdpr_game/scenes");
    EXPECT_EQ(viaXdg.resources, xdgA + "/gdpr_game/resources");
    // Nothing anywhere: empty, with every place tried named.
    const DataPaths none = findDataPaths(exe, path("missing").c_str(), "", "", "");
    EXPECT_TRUE(none.scenes.empty());
    EXPECT_EQ(none.tried.size(), 2u);
}

TEST_F(DataPathsTest, BuildTreeOnlyForABinaryInsideIt) {
    share("prefix/share");
    const std::string build = path("build");
    fs::create_directories(build + "/app");
    const DataPaths inTree = findDataPaths(build + "/app/sceneplay", "", build, "/src/scenes", build + "/resources");
    EXPECT_EQ(inTree.scenes, "/src/scenes");
    EXPECT_EQ(inTree.resources, build + "/resources");
    // An installed copy never reads the tree it was built from, even a sibling with a longer name.
    const DataPaths installed = findDataPaths(path("prefix/bin/sceneplay"), "", build, "/src/scenes", "");
    EXPECT_EQ(installed.scenes, path("prefix/share") + "/gdpr_game/scenes");
    const DataPaths sibling =
        findDataPaths(path("build2/app/sceneplay"), path("none").c_str(), build, "/src/scenes", "");
    EXPECT_TRUE(sibling.scenes.empty());
}

}  // namespace
