// A window run's steady state allocates nothing per frame: the events, the axes, the picture's
// upload and the title, with the state panel hidden, whichever backend draws.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "app/WindowPlay.h"
#include "platform/core/FrameDriver.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/render/RenderBackend.h"
#include "platform/resources/Resources.h"
#include "tests/platform/window/XServer.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/TestWorld.h"

namespace {

class WindowAllocation : public testing::TestWithParam<host::render::Backend> {};

TEST_P(WindowAllocation, AFrameShownInTheWindowAllocatesNothing) {
    if (window_test::XServer::program().empty()) GTEST_SKIP() << "no Xvfb: the window is not tried";
#ifdef __SANITIZE_ADDRESS__
    // Mesa's shader compiler frees, through the counting allocator's delete, memory that
    // AddressSanitizer's own new gave it: a clash of the two replacements, not of the game.
    if (GetParam() == host::render::Backend::Gl) GTEST_SKIP() << "gl is counted in the build without sanitizers";
#endif
    window_test::XServer server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    testing_support::TestWorld t;
    registerAllComponents(t.world.types());
    t.world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, t.world.log()));
    t.world.scenes().setDirectory(GAME_SCENE_DIR);
    t.world.prefs().setString("CountryCode", "DE");
    ASSERT_TRUE(t.world.loadScene("Startup")) << t.world.lastSceneError();

    WindowPlay window(t.world, GetParam(), 0);
    ASSERT_TRUE(window.open(error)) << error;
    host::FrameDriver driver(t.world, host::FrameDriver::Pacing::Deterministic);
    const auto frame = [&] {
        window.beforeFrame();
        driver.step();
        window.afterFrame(driver, error);
    };
    // The first frames make the texture, the window's first events and the panel.
    for (int i = 0; i < 60; ++i) frame();
    ASSERT_EQ(error, "");
    EXPECT_EQ(testing_support::allocationsDuring([&] {
                  for (int i = 0; i < 60; ++i) frame();
              }),
              0u);
    EXPECT_EQ(error, "");
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowAllocation,
                         testing::Values(host::render::Backend::Cairo, host::render::Backend::Gl),
                         [](const testing::TestParamInfo<host::render::Backend>& param) {
                             return param.param == host::render::Backend::Gl ? std::string("Gl") : std::string("Cairo");
                         });

}  // namespace
