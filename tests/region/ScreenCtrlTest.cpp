/*
 * Exercises ScreenCtrl in small worlds whose screen size and dpi are set by hand. Waking picks the
 * density level, which selects a resource prefix and a scale factor, so fields that influence it
 * are written while the object is still inactive. The matrix centre and the matrix are brought up
 * to date by a frame, so tests that change their inputs run a frame before reading them. Placement
 * results are relative to the matrix centre, because they are meant to be drawn under that matrix.
 */
#include "region/ScreenCtrl.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Gui.h"
#include "platform/math/Math.h"
#include "region/RegionComponents.h"
#include "tests/support/TestWorld.h"

namespace {

using host::Rect;
using host::Vec2;
using host::Vec3;

// Compared with the logged warning character for character, so the wording here has to change
// together with the component's.
constexpr const char* kNoInstance =
    "Could not locate an ScreenCtrl object. You have to have exactly one ScreenCtrl in the scene.";

// GoogleTest builds a new fixture for each test, so tests share no world, but repeated make()
// calls within one test add services to the same one.
class ScreenCtrlTest : public ::testing::Test {
protected:
    /// A service set up by `configure` before it wakes on a screen of the given size and density.
    ScreenCtrl& make(int width, int height, float dpi, const std::function<void(ScreenCtrl&)>& configure = {}) {
        // Size and density go in first because the component reads both as it wakes.
        t.world.screen() = {width, height};
        t.world.input().setDpi(dpi);
        // The false leaves the object inactive, so the component does not wake until
        // setActive(true), after configure has written its fields.
        host::GameObject& object = t.world.createObject("ScreenCtrl", nullptr, false);
        ScreenCtrl& screen = object.addComponent<ScreenCtrl>();
        // Calling an empty std::function throws, and the default argument is an empty one.
        if (configure) configure(screen);
        object.setActive(true);
        return screen;
    }

    testing_support::TestWorld t;
};

// Compares side by side so that a failure names the wrong one, with GoogleTest's tolerance of a
// few float steps.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

TEST_F(ScreenCtrlTest, LevelIsTheLastThresholdExceeded) {
    struct Case {
        std::vector<float> thresholds;
        float dpi;
        std::int32_t sceneLevel;
        std::int32_t level;
    };
    // The comparison is strict: 210 does not exceed 210, so level 0 stands, while 210.5 gives
    // level 1. With {300, 100} at 200 dpi the first threshold fails and the second passes, giving
    // 1. At 50 dpi neither passes, so the scene's level 2 stays although the list has just two
    // entries.
    const Case cases[] = {
        {{0, 210}, 210.0f, 0, 0},
        {{0, 210}, 210.5f, 0, 1},
        {{0, 210}, 96.0f, 1, 0},
        // A density of 1 or less is unknown: the scene's level stays.
        {{0, 210}, 0.0f, 0, 0},
        {{0, 210}, 0.0f, 1, 1},
        {{0, 210}, 1.0f, 1, 1},
        {{0, 210}, 1.5f, 1, 0},
        // No early exit: list order decides, not size.
        {{300, 100}, 400.0f, 0, 1},
        {{300, 100}, 200.0f, 0, 1},
        {{300, 100}, 50.0f, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dpi " << c.dpi << ", scene level " << c.sceneLevel);
        // A world for each row means one service wakes in it, at that row's density.
        testing_support::TestWorld w;
        w.world.input().setDpi(c.dpi);
        host::GameObject& object = w.world.createObject("ScreenCtrl", nullptr, false);
        ScreenCtrl& screen = object.addComponent<ScreenCtrl>();
        screen.dpi = c.thresholds;
        screen.currentLevel = c.sceneLevel;
        object.setActive(true);
        EXPECT_EQ(screen.currentLevel, c.level);
    }
}

TEST_F(ScreenCtrlTest, DefaultLevelsGivePrefixAndFactor) {
    const ScreenCtrl& low = make(1280, 720, 160.0f);
    EXPECT_EQ(low.ResourcePath(), "100percent/");
    EXPECT_FLOAT_EQ(low.ScaleFactor(), 1.0f);
    // A second world lets both densities be tested without disturbing the first service.
    testing_support::TestWorld other;
    // This object is created active, so its component wakes inside addComponent and the density
    // must already be in place.
    other.world.input().setDpi(420.0f);
    ScreenCtrl& high = other.world.createObject("ScreenCtrl").addComponent<ScreenCtrl>();
    EXPECT_EQ(high.ResourcePath(), "200percent/");
    EXPECT_FLOAT_EQ(high.ScaleFactor(), 2.0f);
}

TEST_F(ScreenCtrlTest, LogsScreenAndDensityWhenWaking) {
    struct Case {
        float dpi;
        const char* line;
    };
    // The density is logged without padding: 96 has no decimals and 0.25 keeps both. An unknown
    // density of 0 is still logged.
    const Case cases[] = {
        {420.5f, "ScreenCtrl: 1080x1920 @ 420.5 dpi"},
        {96.0f, "ScreenCtrl: 1080x1920 @ 96 dpi"},
        {0.25f, "ScreenCtrl: 1080x1920 @ 0.25 dpi"},
        {0.0f, "ScreenCtrl: 1080x1920 @ 0 dpi"},
    };
    for (const Case& c : cases) {
        // Services from earlier rows stay in the world, so the log is emptied to leave just the
        // line of the next waking.
        t.log->clear();
        make(1080, 1920, c.dpi);
        // Comparing the whole list also fails on an extra line.
        EXPECT_EQ(t.lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(ScreenCtrlTest, ShortListsNeverReadPastTheirEnd) {
    struct Case {
        std::vector<std::string> paths;
        std::vector<float> factors;
        std::int32_t level;
        const char* path;
        float factor;
    };
    // The level is clamped to each list: 7 with two entries reads the last, -1 reads the first. An
    // empty list gives an empty prefix and a factor of 1, so sizes stay unscaled.
    const Case cases[] = {
        {{"a/"}, {3.0f}, 1, "a/", 3.0f},
        {{"a/", "b/"}, {3.0f, 4.0f}, 7, "b/", 4.0f},
        {{}, {}, 0, "", 1.0f},
        {{"a/", "b/"}, {3.0f, 4.0f}, -1, "a/", 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        // The level comes from three thresholds, more than the lists have.
        ScreenCtrl& screen = make(1280, 720, 0.0f, [&](ScreenCtrl& s) {
            s.dpi = {0, 100, 200};
            s.resourcePath = c.paths;
            s.scaleFactor = c.factors;
            // Survives waking because make() was given density 0, which leaves the level
            // untouched.
            s.currentLevel = c.level;
        });
        EXPECT_EQ(screen.ResourcePath(), c.path);
        EXPECT_FLOAT_EQ(screen.ScaleFactor(), c.factor);
        // A rectangle one unit wide comes out as wide as the factor, which shows that placement
        // uses the same clamped value.
        EXPECT_FLOAT_EQ(screen.ScaledRect(Rect{1, 1, 1, 1}).width, c.factor);
    }
}

TEST_F(ScreenCtrlTest, CentreRoundsHalfToEven) {
    struct Case {
        int width;
        int height;
        Vec2 centre;
    };
    // 1081 / 2 = 540.5 goes down to 540 and 1083 / 2 = 541.5 goes up to 542, both even. Rounding
    // halves up would give 541 for the first.
    const Case cases[] = {{1081, 721, {540, 360}}, {1083, 723, {542, 362}}, {1280, 720, {640, 360}}};
    for (const Case& c : cases) {
        ScreenCtrl& screen = make(c.width, c.height, 96.0f);
        t.frames(1);
        EXPECT_FLOAT_EQ(screen.matrixCenter.x, c.centre.x) << c.width;
        EXPECT_FLOAT_EQ(screen.matrixCenter.y, c.centre.y) << c.height;
        // Removes this row's service so that they do not pile up in the shared world.
        t.world.destroy(screen.gameObject());
    }
}

TEST_F(ScreenCtrlTest, CentreFollowsScreenAndOffset) {
    // z starts at 7 to show that centring writes x and y only.
    ScreenCtrl& screen = make(1280, 720, 96.0f, [](ScreenCtrl& s) { s.matrixCenter.z = 7.0f; });
    t.frames(1);
    EXPECT_EQ(screen.matrixCenter, Vec3(640, 360, 7));

    screen.matrixCenterOffset = Vec3(10, -20, 99);
    t.frames(1);
    EXPECT_EQ(screen.matrixCenter, Vec3(650, 340, 7)) << "offset x and y only, z keeps its value";

    // The offset is added to the new half size: 360 + 10 = 370 and 640 - 20 = 620.
    t.world.screen() = {720, 1280};
    t.frames(1);
    EXPECT_EQ(screen.matrixCenter, Vec3(370, 620, 7));

    // Unchanged inputs leave a centre moved by hand alone.
    screen.matrixCenter = Vec3(1, 2, 3);
    // The centre is recomputed when the screen or the offset changes, not on every frame, which is
    // what lets a hand-set value last.
    t.frames(1);
    EXPECT_EQ(screen.matrixCenter, Vec3(1, 2, 3));
}

TEST_F(ScreenCtrlTest, CentringOffKeepsTheCentre) {
    ScreenCtrl& screen = make(1280, 720, 96.0f, [](ScreenCtrl& s) {
        s.centerMatrixOnScreen = false;
        s.matrixCenter = Vec3(5, 6, 0);
    });
    t.frames(1);
    // Both inputs of the centre change here. With centring on, the result would be (410, 310).
    screen.matrixCenterOffset = Vec3(10, 10, 0);
    t.world.screen() = {800, 600};
    t.frames(2);
    EXPECT_EQ(screen.matrixCenter, Vec3(5, 6, 0));
}

TEST_F(ScreenCtrlTest, MatrixIsRebuiltFromItsParts) {
    ScreenCtrl& screen = make(1280, 720, 96.0f);
    t.frames(1);
    // At angle 0 and scale 1 the matrix is a plain move to the centre.
    EXPECT_EQ(screen.matrix, host::trs(Vec3(640, 360, 0), host::kIdentityQuat, Vec3(1)));

    screen.matrixAngle = 90.0f;
    screen.matrixScale = Vec3(2, 2, 1);
    t.frames(1);
    // Scale applies first, then rotation, then the move: (10, 0) becomes (20, 0), then (0, 20),
    // then (640, 380). The comparison is approximate because the sine and cosine of 90 degrees are
    // not exact in floats.
    const Vec3 right = host::transformPoint(screen.matrix, Vec3(10, 0, 0));
    EXPECT_TRUE(host::approxEqual(right, Vec3(640, 380, 0), 1e-3f)) << right.x << ", " << right.y;

    // Back to angle 0: the rotation is rebuilt, not kept.
    screen.matrixAngle = 0.0f;
    // The scale of 2 is still set, so the point lands at 640 + 20 = 660.
    t.frames(1);
    EXPECT_TRUE(host::approxEqual(host::transformPoint(screen.matrix, Vec3(10, 0, 0)), Vec3(660, 360, 0), 1e-3f));
}

TEST_F(ScreenCtrlTest, AlignInputUndoesTheMatrix) {
    ScreenCtrl& screen = make(1280, 720, 96.0f);
    t.frames(1);
    // Bottom-left origin in, matrix-centred GUI coordinates out.
    EXPECT_EQ(screen.AlignInput(Vec2(640, 360)), Vec2(0, 0));
    // y is flipped against the screen height before the inverse matrix applies: (0, 0) becomes (0,
    // 720), and subtracting the centre (640, 360) gives (-640, 360).
    EXPECT_EQ(screen.AlignInput(Vec2(0, 0)), Vec2(-640, 360));
    EXPECT_EQ(screen.AlignInput(Vec2(650, 700)), Vec2(10, -340));

    screen.matrixAngle = 90.0f;
    screen.matrixScale = Vec3(2, 2, 1);
    t.frames(1);
    // The flip leaves y at 360, and subtracting the centre gives (10, 0). Turning back by 90
    // degrees gives (0, -10), and halving gives (0, -5).
    const Vec2 p = screen.AlignInput(Vec2(650, 360));
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, -5.0f, 1e-4f);
}

TEST_F(ScreenCtrlTest, CentredRectLandsOnTheRoundedScreenCentre) {
    ScreenCtrl& screen = make(1280, 720, 420.0f);
    t.frames(1);
    expectRect(screen.ScaledRectCenter(Rect{0, 0, 32, 32}), Rect{-32, -32, 64, 64});
    // Half sizes round to even: 16.5 gives 16, 15.5 gives 16.
    expectRect(screen.ScaledRectCenter(5, -3, 33, 31), Rect{-22, -38, 66, 62});

    // The rectangle stays on the screen centre wherever the matrix centre is.
    screen.matrixCenterOffset = Vec3(100, 50, 0);
    t.frames(1);
    // The matrix centre moved by (100, 50), so the rectangle moves back by as much: -32 - 100 =
    // -132 and -32 - 50 = -82.
    expectRect(screen.ScaledRectCenter(Rect{0, 0, 32, 32}), Rect{-132, -82, 64, 64});
}

TEST_F(ScreenCtrlTest, PlacementFamilyScalesFromCorners) {
    ScreenCtrl& screen = make(1280, 720, 420.0f, [](ScreenCtrl& s) { s.matrixCenterOffset = Vec3(10, 20, 0); });
    t.frames(1);
    ASSERT_EQ(screen.matrixCenter, Vec3(650, 380, 0));
    const Rect base{5, 7, 100, 40};
    struct Case {
        const char* name;
        // Each method name is overloaded; the types of these two members select which overload a
        // row's address refers to.
        Rect (ScreenCtrl::*rect)(Rect) const;
        Rect (ScreenCtrl::*floats)(float, float, float, float) const;
        Rect expected;
    };
    // W 1280, H 720, centre (650, 380), factor 2.
    const Case cases[] = {
        {"ScaledRect", &ScreenCtrl::ScaledRect, &ScreenCtrl::ScaledRect, {10, 14, 200, 80}},
        {"TopLeft", &ScreenCtrl::ScaledRectTopLeft, &ScreenCtrl::ScaledRectTopLeft, {-640, -366, 200, 80}},
        {"TopRight", &ScreenCtrl::ScaledRectTopRight, &ScreenCtrl::ScaledRectTopRight, {420, -366, 200, 80}},
        {"BottomLeft", &ScreenCtrl::ScaledRectBottomLeft, &ScreenCtrl::ScaledRectBottomLeft, {-640, 246, 200, 80}},
        {"BottomRight", &ScreenCtrl::ScaledRectBottomRight, &ScreenCtrl::ScaledRectBottomRight, {420, 246, 200, 80}},
        {"Center", &ScreenCtrl::ScaledRectCenter, &ScreenCtrl::ScaledRectCenter, {-100, -46, 200, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect((screen.*c.rect)(base), c.expected);
        expectRect((screen.*c.floats)(base.x, base.y, base.width, base.height), c.expected);
    }
    // The size is already in pixels, so the factor is not applied; only the origin shifts by the
    // centre.
    expectRect(screen.FullScreenRect(), Rect{-650, -380, 1280, 720});
    EXPECT_EQ(screen.ScaledVector2(Vec2(3, -4)), Vec2(6, -8));
    EXPECT_EQ(screen.ScaledVector2(3, -4), Vec2(6, -8));
}

TEST_F(ScreenCtrlTest, DebugLabelIsDrawnUnderTheMatrixWhenAsked) {
    ScreenCtrl& screen = make(1280, 720, 420.0f);
    t.frames(2);
    EXPECT_TRUE(t.world.gui().drawList().empty());

    screen.showDebugInfo = true;
    t.frames(1);
    // An assertion that stops the test, since the first entry is read next.
    ASSERT_EQ(t.world.gui().drawList().size(), 1u);
    const host::DrawCommand& label = t.world.gui().drawList()[0];
    EXPECT_EQ(label.kind, host::DrawKind::Label);
    EXPECT_EQ(label.text, "1280x720px @ 420.00 dpi");
    // 200 by 40 units, 5 from the bottom-right corner, at factor 2, relative to the centre.
    expectRect(label.rect, Rect{640 - 410, 360 - 90, 400, 80});
    // The label carries the matrix it was drawn under, which is why its rectangle is relative to
    // the centre.
    EXPECT_EQ(label.matrix, screen.matrix);

    t.world.screen() = {720, 1280};
    // The text follows the current density, not the one read at waking, and pads it to two
    // decimals.
    t.world.input().setDpi(300.5f);
    t.frames(1);
    // Still one entry after another frame: the list holds the latest frame's commands and does not
    // grow.
    ASSERT_EQ(t.world.gui().drawList().size(), 1u);
    EXPECT_EQ(t.world.gui().drawList()[0].text, "720x1280px @ 300.50 dpi");
}

TEST_F(ScreenCtrlTest, InstanceIsLookedUpAndCached) {
    EXPECT_EQ(ScreenCtrl::instance(t.world), nullptr);
    EXPECT_EQ(ScreenCtrl::instance(t.world), nullptr);
    // A failed lookup is not cached, so both calls search again and both warn.
    EXPECT_EQ(t.log->lines(), (std::vector<host::LogLine>{{host::LogLevel::Warning, kNoInstance},
                                                          {host::LogLevel::Warning, kNoInstance}}));

    ScreenCtrl& first = make(1280, 720, 96.0f);
    EXPECT_EQ(ScreenCtrl::instance(t.world), &first);
    // Cached: a second service does not replace the first, even when the first is switched off.
    make(1280, 720, 96.0f);
    first.gameObject().setActive(false);
    EXPECT_EQ(ScreenCtrl::instance(t.world), &first);

    t.world.destroy(first.gameObject());
    // Destroying the cached service makes the next call search again, and it finds the one still
    // in the world.
    ScreenCtrl* second = ScreenCtrl::instance(t.world);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, &first);

    // Another world never gets this world's service.
    testing_support::TestWorld other;
    EXPECT_EQ(ScreenCtrl::instance(other.world), nullptr);
    EXPECT_TRUE(other.log->contains(kNoInstance));
}

TEST_F(ScreenCtrlTest, SceneSetsFieldsIncludingTheMatrix) {
    // The scene names its component by class, so the type has to be registered before loading.
    registerRegionComponents(t.world.types());
    const nlohmann::json scene = {{"objects",
                                   {{{"id", "screen"},
                                     {"name", "ScreenCtrl"},
                                     {"components",
                                      {{{"class", "ScreenCtrl"},
                                        {"fields",
                                         {{"dpi", {0, 100, 300}},
                                          {"resourcePath", {"x1/", "x2/", "x3/"}},
                                          {"scaleFactor", {1, 1.5, 3}},
                                          {"centerMatrixOnScreen", false},
                                          {"matrixCenter", {1, 2, 3}},
                                          {"matrix", {1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1}},
                                          {"showDebugInfo", true}}}}}}}}}};
    // Loading wakes the component, so the density comes first: 200 exceeds 0 and 100 but not 300,
    // which selects level 1.
    t.world.input().setDpi(200.0f);
    ASSERT_TRUE(t.world.loadScene("Start", scene, "test")) << t.world.lastSceneError();
    ScreenCtrl* screen = ScreenCtrl::instance(t.world);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ResourcePath(), "x2/");
    EXPECT_FLOAT_EQ(screen->ScaleFactor(), 1.5f);
    // Read before any frame runs, because a frame rebuilds the matrix from centre, angle and
    // scale. Transforming the zero point leaves the translation, the fourth number of each row.
    EXPECT_EQ(host::transformPoint(screen->matrix, Vec3(0)), Vec3(4, 5, 6)) << "rows as written";
    EXPECT_TRUE(screen->showDebugInfo);

    nlohmann::json bad = scene;
    // Three numbers cannot fill a matrix of sixteen, and one bad field makes the whole load fail.
    bad["objects"][0]["components"][0]["fields"]["matrix"] = {1, 2, 3};
    EXPECT_FALSE(t.world.loadScene("Bad", bad, "test"));
}

}  // namespace
