// Every shipped scene goes through the loader with every component class registered.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace {

namespace fs = std::filesystem;

// Lists the .json files directly inside the scene folder by stem, so "Menu.json" becomes "Menu".
// Directory iteration has no fixed order, and sorting keeps failures in the same order on every
// machine.
std::vector<std::string> shippedScenes() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(GAME_SCENE_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SceneFiles, TheGameShipsEveryNamedScene) {
    const auto names = shippedScenes();
    // Only the presence of the listed names is checked, so adding a scene does not break this test
    // while removing or renaming a listed one does.
    const std::set<std::string> shipped(names.begin(), names.end());
    for (const char* wanted : {"Startup", "Menu", "AdBreak", "MainMenuEvo", "BigHouseEvo", "BigTownEvo", "BigCastleEvo",
                               "BigIslandEvo", "BigBeach", "AnimationDemo"}) {
        EXPECT_EQ(shipped.count(wanted), 1u) << wanted;
    }
}

TEST(SceneFiles, EveryShippedSceneBuildsWithItsResources) {
    for (const std::string& name : shippedScenes()) {
        SCOPED_TRACE(name);
        // Each scene gets its own world and log sink, so a warning is charged to the scene that
        // caused it and nothing is shared between scenes.
        host::World world;
        auto log = std::make_shared<host::CaptureLogSink>();
        // The sink is attached before the components and resources are set up, so anything they
        // log counts against the scene as well.
        world.log().addSink(log);
        registerAllComponents(world.types());
        world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
        world.scenes().setDirectory(GAME_SCENE_DIR);

        std::string error;
        nlohmann::json description;
        std::string source;
        ASSERT_TRUE(world.scenes().find(name, description, source, error)) << error;
        std::vector<std::unique_ptr<host::GameObject>> objects;
        EXPECT_TRUE(host::SceneBuilder::build(world, description, source, objects, error)) << error;
        EXPECT_FALSE(objects.empty());
        // The message is evaluated only when the check fails, and then there is a line for front()
        // to return.
        EXPECT_TRUE(log->lines().empty()) << "first: " << log->lines().front().text;
    }
}

TEST(SceneFiles, StartupDrawsTheLoadingRingOverThePanelsVignette) {
    host::World world;
    registerAllComponents(world.types());
    world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
    world.scenes().setDirectory(GAME_SCENE_DIR);
    const std::string url = "http://127.0.0.1:9/geo";
    // With a reply that never comes, the ring is still on screen when the draw list is read after
    // three frames of a sixtieth of a second.
    world.http().script(url, host::HttpScript::silence());  // the locate stays in progress
    world.setFieldOverride("CountryDetection", "geoLocationUrl", url);
    ASSERT_TRUE(world.loadScene("Startup")) << world.lastSceneError();
    for (int i = 0; i < 3; ++i) world.frame(1.0f / 60.0f);

    // Keeps the names in drawing order and ignores commands of other kinds. Later entries are
    // painted over earlier ones, so "loading" has to come second.
    std::vector<std::string> textures;
    for (const host::DrawCommand& cmd : world.gui().drawList()) {
        if (cmd.kind == host::DrawKind::Texture) textures.push_back(cmd.texture->name());
    }
    EXPECT_EQ(textures, (std::vector<std::string>{"vignette", "loading"}));
}

}  // namespace
