/*
 * Checks the JSON list of UI controls that ControlSnapshot builds for a web page, and the lookup
 * of one control's rectangle by its path. The fixture builds a small world with known controls and
 * a CanvasFit that maps game pixels to CSS pixels, so the expected numbers can be worked out by
 * hand. The last test loads the game's Menu scene instead and compares the list with the lookup.
 */
#include "app/web/ControlSnapshot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"
#include "platform/web/CanvasFit.h"
#include "tests/support/TestWorld.h"

namespace {

using nlohmann::json;

// Anchors and pivot sit at (0, 1), the top-left corner, so `at` is the offset of the control's own
// top-left corner from its parent's. The caller adds the component that decides the kind.
host::GameObject& control(host::World& world, const char* name, host::GameObject& parent, host::Vec2 at) {
    host::GameObject& o = world.createObject(name, &parent);
    auto& r = o.addComponent<host::UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 1};
    r.anchoredPosition = at;
    r.sizeDelta = {200, 100};
    return o;
}

// A 1280x720 screen shown letterboxed on a 640x720 page: half a CSS pixel per game pixel, the
// box 180 CSS pixels down.
struct SnapshotFixture : ::testing::Test {
    SnapshotFixture() {
        world.screen() = host::Screen{1280, 720};
        fit.setFixedScreen(1280, 720);
        fit.update(640, 720, 1);
        host::GameObject& canvas = world.createObject("Canvas");
        canvas.addComponent<host::Canvas>();
        panel = &world.createObject("Panel", &canvas);
        control(world, "Age", *panel, {0, 0}).addComponent<host::Toggle>().setIsOn(true);
        control(world, "Covered", *panel, {400, 0}).addComponent<host::Button>();
        // Same place and size as Covered but created later, so it is drawn on top and takes a tap
        // at their shared centre.
        control(world, "Cover", *panel, {400, 0}).addComponent<host::Button>();
        control(world, "Hidden", *panel, {800, 0}).addComponent<host::Button>();
        // Switched off after creation: the object exists, but neither the list nor the lookup may
        // return it.
        world.findByPath("Canvas/Panel/Hidden")->setActive(false);
    }
    host::World world;
    host::web::CanvasFit fit;
    host::GameObject* panel = nullptr;
};

TEST_F(SnapshotFixture, ListsTheActiveControlsWithPageRectangles) {
    const json snap = ControlSnapshot::of(world, fit);
    EXPECT_FLOAT_EQ(snap["cssPixel"].get<float>(), 2.0f);
    const json& controls = snap["controls"];
    // Four controls exist and Hidden is inactive. The assertion ends the test before the indexes
    // below can run past a shorter list.
    ASSERT_EQ(controls.size(), 3u) << controls.dump();
    EXPECT_EQ(controls[0]["path"], "Canvas/Panel/Age");
    EXPECT_EQ(controls[0]["kind"], "Toggle");
    EXPECT_EQ(controls[0]["isOn"], true);
    EXPECT_FLOAT_EQ(controls[0]["rect"]["x"].get<float>(), 0.0f);
    EXPECT_FLOAT_EQ(controls[0]["rect"]["y"].get<float>(), 180.0f);
    EXPECT_FLOAT_EQ(controls[0]["rect"]["width"].get<float>(), 100.0f);
    EXPECT_FLOAT_EQ(controls[0]["rect"]["height"].get<float>(), 50.0f);
    EXPECT_EQ(controls[0]["hit"], true);
    // Drawn over by another: a tap at its centre reaches the other one.
    EXPECT_EQ(controls[1]["path"], "Canvas/Panel/Covered");
    EXPECT_EQ(controls[1]["hit"], false);
    EXPECT_EQ(controls[2]["hit"], true);
    EXPECT_FALSE(controls[1].contains("isOn"));
}

TEST_F(SnapshotFixture, RectOfAnObjectByItsPath) {
    // Cover starts 400 game pixels in, which is 400 / 2 = 200 CSS pixels.
    const auto rect = ControlSnapshot::rectOf(world, fit, "Canvas/Panel/Cover");
    ASSERT_TRUE(rect.has_value());
    EXPECT_FLOAT_EQ(rect->x, 200.0f);
    EXPECT_FLOAT_EQ(rect->y, 180.0f);
    // An inactive object and an unknown path give the same answer, an empty optional.
    EXPECT_FALSE(ControlSnapshot::rectOf(world, fit, "Canvas/Panel/Hidden").has_value());
    EXPECT_FALSE(ControlSnapshot::rectOf(world, fit, "Canvas/Nothing").has_value());
}

// The game's own menu: every control listed can be found again by its path, on the page.
TEST(ControlSnapshot, TheMenusControlsAreFoundAgainByTheirPaths) {
    testing_support::TestWorld t;
    registerAllComponents(t.world.types());
    t.world.scenes().setDirectory(GAME_SCENE_DIR);
    t.world.screen() = host::Screen{1170, 2532};
    ASSERT_TRUE(t.world.loadScene("Menu")) << t.world.lastSceneError();
    t.frames(1);
    host::web::CanvasFit fit;
    // 390 x 844 CSS pixels at 3 device pixels each make 1170 x 2532, the screen set above, so no
    // bars are needed.
    fit.update(390, 844, 3);
    const json controls = ControlSnapshot::of(t.world, fit)["controls"];
    ASSERT_GE(controls.size(), 5u);
    for (const json& c : controls) {
        const auto rect = ControlSnapshot::rectOf(t.world, fit, c["path"].get<std::string>());
        ASSERT_TRUE(rect.has_value()) << c.dump();
        EXPECT_FLOAT_EQ(rect->x, c["rect"]["x"].get<float>()) << c.dump();
        EXPECT_GE(rect->x, 0.0f) << c.dump();
        EXPECT_LE(rect->x + rect->width, 390.0f + 1e-3f) << c.dump();
    }
}

}  // namespace
