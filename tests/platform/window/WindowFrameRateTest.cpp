// A level shown in a window with the gl renderer keeps 60 frames per second while the player
// walks: frames paced by the wall clock, as a window run paces them, counted as they are
// presented under an X server of the test's own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "app/WindowPlay.h"
#include "platform/core/FrameDriver.h"
#include "platform/core/World.h"
#include "platform/render/RenderBackend.h"
#include "platform/resources/Resources.h"
#include "tests/platform/window/XServer.h"
#include "tests/support/TestWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(WindowFrameRate, ALevelIsShownAtSixtyFramesPerSecondWithGl) {
    if (window_test::XServer::program().empty()) GTEST_SKIP() << "no Xvfb: the window is not tried";
    window_test::XServer server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    testing_support::TestWorld t;
    registerAllComponents(t.world.types());
    t.world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, t.world.log()));
    t.world.scenes().setDirectory(GAME_SCENE_DIR);
    t.world.screen() = host::Screen{1280, 720};
    ASSERT_TRUE(t.world.loadScene("BigTownEvo")) << t.world.lastSceneError();
    t.world.input().setAxis("Vertical", 1.0f);

    WindowPlay window(t.world, host::render::Backend::Gl, 0);
    ASSERT_TRUE(window.open(error)) << error;
    host::FrameDriver driver(t.world, host::FrameDriver::Pacing::Realtime);
    long long presented = 0;
    const auto frame = [&] {
        window.beforeFrame();
        driver.step();
        if (window.afterFrame(driver, error)) ++presented;
    };
    for (int i = 0; i < 30; ++i) frame();
    presented = 0;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(2)) frame();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = static_cast<double>(presented) / seconds;
    ASSERT_EQ(error, "");
    RecordProperty("frames_per_second", std::to_string(rate));
    // The release build must keep the full rate; a debug or sanitizer build (unoptimised game
    // code, on a machine that may be busy with builds) only a rate that shows frames go through
    // every step. The figure is printed either way.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_GE(rate, 57.0);
#else
    EXPECT_GE(rate, 10.0);
#endif
    std::printf("%.1f frames per second\n", rate);
}

}  // namespace
