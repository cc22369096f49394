// Pictures of the game: pixel checks that fail when something is drawn wrong or in the wrong
// place, taken from the shipped scenes and from small scenes built here.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/render/CameraView.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/render/Shapes.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "region/LoadingIndicator.h"
#include "region/ScreenCtrl.h"
#include "tests/platform/render/Picture.h"
#include "tests/support/TestWorld.h"

namespace {

using host::Rect;
using host::Vec2;
using host::Vec4;
using nlohmann::json;
using render_test::Picture;

// A world with the game's components, resources and scene directory in place and a renderer on it.
// A test loads a scene, runs `frames` to advance it and takes pictures in between. The renderer is
// declared here and the world in the base, so the renderer is destroyed first, while the world it
// was built on still exists.
struct RenderWorld : testing_support::TestWorld {
    std::unique_ptr<host::render::FrameRenderer> renderer;

    // The dpi is set before a scene is loaded. The start scene is drawn at twice its size at 320
    // dpi; the tests that measure in canvas units keep the default 96, where one unit is one
    // pixel.
    explicit RenderWorld(float dpi = 96.0f) {
        registerAllComponents(world.types());
        world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
        world.scenes().setDirectory(GAME_SCENE_DIR);
        world.input().setDpi(dpi);
        renderer = std::make_unique<host::render::FrameRenderer>(world);
    }
    // Loads a scene given as an array of objects. A fatal failure here returns from this helper
    // only, so the calling test still goes on to its next line.
    void load(const json& objects) {
        ASSERT_TRUE(world.loadScene("Test", json{{"objects", objects}}, "test")) << world.lastSceneError();
    }
    // Draws the world as it stands, without running a frame, so a change made just before the call
    // must show by itself. Uses EXPECT because ASSERT cannot return from a function that gives
    // back a value.
    Picture picture() {
        std::string error;
        EXPECT_TRUE(renderer->render(error)) << error;
        return Picture::of(*renderer);
    }
};

/// The fraction of pixels in the rectangle for which `test` holds.
template <class F>
float fraction(const Picture& p, const Rect& r, F test) {
    // The edges are cut to whole pixels and the far edge is left out: {20, 20, 112, 84} visits x
    // 20 to 131 and y 20 to 103, 9408 pixels. Nothing is clipped to the picture, so the caller
    // keeps the rectangle inside it.
    int hits = 0, total = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            ++total;
            hits += test(p.at(x, y), x, y) ? 1 : 0;
        }
    }
    // A rectangle without pixels gives 0 instead of a division by zero.
    return total == 0 ? 0.0f : static_cast<float>(hits) / static_cast<float>(total);
}

// Puts a canvas in front of the children and makes it their parent. The children keep their order,
// which is also the order they are drawn in: a later one lies over an earlier one. They are taken
// by value, so setting the parent leaves the caller's objects alone.
json canvasWith(json children) {
    json objects = json::array({{{"id", "canvas"}, {"components", {{{"class", "Canvas"}}}}}});
    for (auto& c : children) {
        c["parent"] = "canvas";
        objects.push_back(c);
    }
    return objects;
}

// Both anchors and the pivot sit in the same corner, so `sizeDelta` is the size itself and not a
// difference to the parent's. The offset counts upwards, hence the minus: uiRect(100, 50, 300, 60)
// is anchored at (100, -50) and covers x 100 to 400 and y 50 to 110.
json uiRect(float x, float y, float w, float h) {
    // Top-left corner at (x, y) from the canvas's top-left, y down, in canvas units.
    return {{"class", "UiRect"},
            {"fields",
             {{"anchorMin", {0, 1}},
              {"anchorMax", {0, 1}},
              {"pivot", {0, 1}},
              {"anchoredPosition", {x, -y}},
              {"sizeDelta", {w, h}}}}};
}

/// A filled panel placed as `uiRect` places a rectangle.
json panelImage(float x, float y, float w, float h, const json& color, float radius) {
    // The image component takes the placing fields itself, so the panel needs no separate UiRect
    // component beside it, unlike the labels below.
    json image = uiRect(x, y, w, h);
    image["class"] = "Image";
    image["fields"]["color"] = color;
    image["fields"]["cornerRadius"] = radius;
    return image;
}

// --- The shipped start scene ------------------------------------------------------------------

TEST(StartupPicture, FlagFillsThePanelsFlagRectangleAtTwiceTheSizeAt320Dpi) {
    // The dpi decides which size of the flag is wanted; the stored country decides which flag is
    // shown.
    RenderWorld t(320.0f);
    t.world.prefs().setString("CountryCode", "DE");
    ASSERT_TRUE(t.world.loadScene("Startup")) << t.world.lastSceneError();
    t.frames(3);
    const Picture p = t.picture();
    auto flag = t.world.resources().loadTexture("200percent/flags/DE");
    ASSERT_TRUE(flag);
    // The texture has exactly as many pixels as the rectangle it is drawn into, so each picture
    // pixel has one texture pixel to match and no scaling blurs the comparison.
    ASSERT_EQ(flag->width(), 112);
    ASSERT_EQ(flag->height(), 84);
    // Offset (10, 10) and 56 x 42 units at factor 2: (20, 20, 112, 84) pixels.
    const Rect f{20, 20, 112, 84};
    // `fraction` passes picture coordinates, so the rectangle's corner is taken off first: (20,
    // 20) reads byte 0 and (131, 103) reads byte (83 * 112 + 111) * 4 = 37628, the last pixel's.
    // The flag's own alpha is ignored and 255 expected.
    const float match = fraction(p, f, [&](Vec4 c, int x, int y) {
        const auto* px = &flag->pixels()[(static_cast<std::size_t>(y - 20) * 112 + (x - 20)) * 4];
        return render_test::distance(c, Vec4(px[0], px[1], px[2], 255)) <= 2.0f;
    });
    EXPECT_EQ(match, 1.0f);
    // Just outside the rectangle it is not the flag's edge any more: the flag ends there.
    const auto* corner = &flag->pixels()[0];
    // The pixel diagonally outside the top-left corner is compared with the corner's own colour. A
    // flag drawn one pixel too far up and left would match here.
    EXPECT_GT(render_test::distance(p.at(19, 19), Vec4(corner[0], corner[1], corner[2], 255)), 2.0f);
}

// Takes the button's place from the layout instead of fixed numbers, then presses there, so the
// test fails when drawing and hit testing disagree about where the button is.
TEST(StartupPicture, TapAtTheAcceptButtonsDrawnCentrePressesIt) {
    RenderWorld t;
    t.world.prefs().setString("CountryCode", "DE");
    ASSERT_TRUE(t.world.loadScene("Startup")) << t.world.lastSceneError();
    t.frames(2);
    host::GameObject* accept = t.world.findByPath("GDPRPanel/Accept");
    ASSERT_NE(accept, nullptr);
    ASSERT_TRUE(accept->activeInHierarchy());
    host::UiLayout layout;
    Rect drawn;
    for (const auto& n : layout.build(t.world))
        if (n.object == accept) drawn = n.rect;
    // Stops the test if the layout gave no node for the button; the centre computed below would
    // mean nothing then.
    ASSERT_GT(drawn.width, 0.0f);
    const Vec2 centre{drawn.x + drawn.width * 0.5f, drawn.y + drawn.height * 0.5f};

    // Held down, the button is drawn darker than it was.
    const Picture before = t.picture();
    host::pointerDown(t.world, centre);
    const Picture held = t.picture();
    // The sample lies 0.4 of the height above the centre, inside the button's top edge at 0.5 and
    // away from its middle, where letters would disturb the colour. For a button 50 pixels high
    // that is 20 above the centre and 5 below the edge.
    const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y) - static_cast<int>(drawn.height * 0.4f);
    EXPECT_LT(held.at(cx, cy).g, before.at(cx, cy).g - 20.0f);

    // Pressing down alone must not act; the choice is stored on release.
    EXPECT_EQ(t.world.prefs().getInt("AGEGROUP"), 0);
    host::pointerUp(t.world, centre);
    EXPECT_EQ(t.world.prefs().getInt("AGEGROUP"), 2);  // nothing ticked: 10 to 12

    // A tap on the dialog's empty title area presses nothing.
    t.world.prefs().setInt("AGEGROUP", 0);
    // The stored value was put back to 0 above, so a press caused by this tap would show as a
    // change. The point is 250 pixels above the button's top edge.
    host::pointerTap(t.world, {drawn.x + 5.0f, drawn.y - 250.0f});
    EXPECT_EQ(t.world.prefs().getInt("AGEGROUP"), 0);
}

// Separates the two halves: the component holds its string whatever the renderer is told, and the
// renderer's switch alone decides whether the string reaches the picture.
TEST(StartupPicture, DeveloperLabelsAreWrittenButDrawnOnlyWhenAsked) {
    RenderWorld t;
    t.world.prefs().setString("CountryCode", "DE");
    ASSERT_TRUE(t.world.loadScene("Startup")) << t.world.lastSceneError();
    t.frames(3);
    host::UiLayout layout;
    for (const char* path : {"GDPRPanel/Age13/Value", "GDPRPanel/Age16/Value", "GDPRPanel/PersonalisedAds/Value"}) {
        SCOPED_TRACE(path);
        host::GameObject* value = t.world.findByPath(path);
        ASSERT_NE(value, nullptr);
        // The label is written as before, for the state snapshot and for scripts.
        const auto* text = value->getComponent<host::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->text().empty());
        Rect drawn;
        for (const auto& n : layout.build(t.world))
            if (n.object == value) drawn = n.rect;
        ASSERT_GT(drawn.width, 0.0f);

        // The same world is drawn with the switch off and on, with no frame between, so the
        // pictures can differ only by the labels. The switch is put back so that the next path
        // starts hidden again.
        const Picture hidden = t.picture();
        t.renderer->showDeveloperLabels(true);
        const Picture shown = t.picture();
        t.renderer->showDeveloperLabels(false);
        // A fraction of the label's rectangle; multiplied by its area below it becomes a number of
        // pixels. In a rectangle of 100 x 20, a fraction of 0.03 is 60 pixels, enough to pass the
        // bound of 40.
        const float changed = fraction(
            hidden, drawn, [&](Vec4 c, int x, int y) { return render_test::distance(c, shown.at(x, y)) > 40.0f; });
        EXPECT_GT(changed * drawn.width * drawn.height, 40.0f) << "the label is drawn when asked";
        // Hidden, the label's rectangle is what lies below it: the dialog card, one colour.
        const Vec4 card = hidden.at(static_cast<int>(drawn.x + drawn.width) - 2, static_cast<int>(drawn.y) + 2);
        EXPECT_EQ(fraction(hidden, drawn, [&](Vec4 c, int, int) { return render_test::distance(c, card) <= 2.0f; }),
                  1.0f);
    }
}

// --- Immediate-mode GUI -----------------------------------------------------------------------

TEST(LoadingRing, TurnsBetweenFramesAndIsTheTextureRotated) {
    // Draws the ring in two positions, then checks the second picture pixel by pixel against the
    // texture, using the matrix the ring itself left behind.
    RenderWorld t;
    t.world.screen() = host::Screen{320, 240};
    // The gui is told its size apart from the world's screen. Both must be 320 x 240 for (160,
    // 120) to be the centre.
    t.world.gui().setScreenSize({320, 240});
    t.load(json::array(
        {{{"id", "screen"}, {"components", {{{"class", "ScreenCtrl"}}}}},
         {{"id", "ring"},
          {"components",
           {{{"class", "LoadingIndicator"},
             {"fields", {{"on", true}, {"loadingIndicatorTex", {{"texture", "100percent/loading"}}}}}}}}}}));
    auto* ring = t.world.findByPath("ring")->getComponent<LoadingIndicator>();
    ASSERT_NE(ring, nullptr);
    t.frames(1);
    ring->Show(Vec2(160, 120));
    t.frames(3);
    const Picture first = t.picture();
    // Time must pass between the pictures, since the ring turns with the frames and not with the
    // drawing.
    t.frames(7);
    const Picture second = t.picture();
    EXPECT_NE(first, second);

    // Each pixel of the ring's square is the texture sampled through the inverse of the matrix.
    auto tex = t.world.resources().loadTexture("100percent/loading");
    ASSERT_TRUE(tex);
    // The matrix is read after the last frame and belongs to the second picture. It takes the
    // upright ring to its turned place, so its inverse takes a screen pixel back to where it lay
    // before turning.
    const host::Mat4 inverse = host::affineInverse(ring->matrix);
    // `r` is the upright rectangle the texture is laid on, used to turn a point into texture
    // coordinates; `square` is the same size centred on the point given to `Show`, used to choose
    // the pixels to visit.
    const Rect r = ScreenCtrl::instance(t.world)->ScaledRectCenter(ring->texRect);
    const Rect square{160 - r.width * 0.5f, 120 - r.height * 0.5f, r.width, r.height};
    // Counts the pixels really compared. Skipped ones return true and so raise the match, which
    // would be perfect if everything were skipped; the check on this count rules that out.
    int compared = 0;
    const float match = fraction(second, square, [&](Vec4 c, int x, int y) {
        // The pixel's centre is mapped back, not its corner. A point halfway across `r` then lands
        // on the middle column of the texture.
        const host::Vec3 local = host::transformPoint(inverse, host::Vec3(x + 0.5f, y + 0.5f, 0.0f));
        const int u = static_cast<int>(std::floor((local.x - r.x) / r.width * tex->width()));
        const int v = static_cast<int>(std::floor((local.y - r.y) / r.height * tex->height()));
        // The corners of the square can fall outside the turned texture, and the outermost texture
        // pixels blend with what lies around them; neither says anything about the turn.
        if (u < 1 || v < 1 || u >= tex->width() - 1 || v >= tex->height() - 1) return true;
        const auto* px = &tex->pixels()[(static_cast<std::size_t>(v) * tex->width() + u) * 4];
        // Only where the texture is clearly solid or clearly clear, away from its soft edges.
        if (px[3] > 40 && px[3] < 215) return true;
        ++compared;
        // The background is sampled near the picture's corner, well away from the ring, and stands
        // for what shows through the texture's clear parts.
        const Vec4 background = first.at(2, 2);
        const Vec4 expected = px[3] >= 215 ? Vec4(px[0], px[1], px[2], 255) : background;
        // The bound is wide because the expected colour comes from the nearest texture pixel,
        // while a turned picture may mix neighbouring ones.
        return render_test::distance(c, expected) <= 60.0f;
    });
    EXPECT_GT(compared, 200);
    EXPECT_GE(match, 0.97f);
}

// A scene and the place its text must keep to. The name becomes part of the test's name, so it
// holds letters and digits only.
struct InkCase {
    const char* what;
    json objects;
    Rect rect;  // where the text may leave ink, in pixels
};

class TextInk : public ::testing::TestWithParam<InkCase> {};

// Draws the scene twice, once with its text emptied, and takes each pixel that differs as ink.
// Panels or background need no description this way, as they are the same in both pictures.
TEST_P(TextInk, InsideItsRectangleAndNowhereElse) {
    const InkCase& c = GetParam();
    RenderWorld blank;
    json none = c.objects;
    // Only the strings are emptied; the objects and their rectangles stay, so the layout has the
    // same nodes in both worlds.
    for (auto& o : none)
        for (auto& comp : o["components"])
            if (comp["class"] == "Text") comp["fields"]["text"] = "";
    blank.load(none);
    blank.frames(1);
    const Picture without = blank.picture();

    RenderWorld t;
    t.load(c.objects);
    t.frames(1);
    const Picture with = t.picture();
    int inside = 0, outside = 0;
    // Pixels are compared exactly, so even the faintest smoothed edge of a letter counts as ink.
    // The pixel's centre decides which side of the rectangle it belongs to.
    for (int y = 0; y < with.height; ++y) {
        for (int x = 0; x < with.width; ++x) {
            if (with.argb[static_cast<std::size_t>(y) * with.width + x] ==
                without.argb[static_cast<std::size_t>(y) * with.width + x])
                continue;
            (c.rect.contains(Vec2(x + 0.5f, y + 0.5f)) ? inside : outside)++;
        }
    }
    // The lower bound matters as much as the zero below: a text that was not drawn at all would
    // leave nothing outside either.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextInk,
    ::testing::Values(
        InkCase{"RetainedText",
                canvasWith(
                    json::array({{{"id", "label"},
                                  {"components",
                                   {uiRect(100, 50, 300, 60),
                                    {{"class", "Text"}, {"fields", {{"text", "Hello there"}, {"fontSize", 28}}}}}}}})),
                Rect{100, 50, 300, 60}},
        InkCase{"RetainedTextCentredAtTwiceTheScale",
                canvasWith(json::array(
                    {{{"id", "label"},
                      {"components",
                       {uiRect(100, 50, 300, 60),
                        {{"class", "Text"},
                         {"fields", {{"text", "Centred"}, {"fontSize", 20}, {"alignment", "MiddleCenter"}}}}}}}})),
                Rect{100, 50, 300, 60}}),
    [](const auto& p) { return std::string(p.param.what); });

// A backend may draw steps out of their order where they touch no pixel in common; a panel drawn
// after a text over it hides the text whatever shading the two need.
class LayerOrder : public ::testing::TestWithParam<std::tuple<host::render::Backend, float>> {};

// The label at x 120 to 420, y 120 to 180 lies wholly under the "over" panel at x 110 to 490, y
// 110 to 210. The second panel and its note touch none of these, so a backend is free to draw the
// two texts together, but not at the price of bringing the first one up.
TEST_P(LayerOrder, APanelDrawnAfterATextHidesIt) {
    const auto& [backend, radius] = GetParam();
    const auto panel = [&](const char* id, float x, float y, float w, float h, const json& color) {
        return json{{"id", id}, {"components", {panelImage(x, y, w, h, color, radius)}}};
    };
    RenderWorld t;
    // Replaces the default renderer by one of the backend under test, before the scene is loaded.
    t.renderer = std::make_unique<host::render::FrameRenderer>(t.world, backend);
    t.load(canvasWith(json::array(
        {panel("under", 100, 100, 400, 200, {0.1, 0.1, 0.3, 1.0}),
         {{"id", "label"},
          {"components",
           {uiRect(120, 120, 300, 60), {{"class", "Text"}, {"fields", {{"text", "Hidden below"}, {"fontSize", 28}}}}}}},
         panel("over", 110, 110, 380, 100, {0.8, 0.2, 0.1, 1.0}),
         panel("beside", 600, 100, 200, 100, {0.1, 0.6, 0.2, 1.0}),
         {{"id", "note"},
          {"components",
           {uiRect(620, 120, 160, 40), {{"class", "Text"}, {"fields", {{"text", "Shown"}, {"fontSize", 20}}}}}}}})));
    t.frames(1);
    const Picture p = t.picture();
    {
        std::string e;
        host::render::PngWriter::write("/tmp/r4order.png", t.renderer->pixels(), p.width, p.height,
                                       t.renderer->stride(), e);
    }
    // The reference colour is taken from the picture itself, at (300, 160), so that it suits
    // either backend's rounding. The rectangle checked, x 130 to 469 and y 125 to 194, stays clear
    // of the panel's edges and of corners rounded by 8, and must be this one colour throughout.
    const std::uint32_t over = p.argb[static_cast<std::size_t>(160) * p.width + 300];
    const float covered = fraction(p, Rect{130, 125, 340, 70}, [&](Vec4, int x, int y) {
        return p.argb[static_cast<std::size_t>(y) * p.width + x] == over;
    });
    EXPECT_EQ(covered, 1.0f);
    // The text beside is drawn over its panel.
    const std::uint32_t beside = p.argb[static_cast<std::size_t>(190) * p.width + 700];
    // More than 3 in 100 of the 6400 pixels must differ from the plain panel, that is more than
    // 192 pixels of letters.
    EXPECT_LT(fraction(p, Rect{620, 120, 160, 40},
                       [&](Vec4, int x, int y) { return p.argb[static_cast<std::size_t>(y) * p.width + x] == beside; }),
              0.97f);
}

// Each backend is run with square and with rounded panels, four cases in all, because the corner
// radius can change the shading a panel needs and with it the steps that may be joined.
INSTANTIATE_TEST_SUITE_P(Panels, LayerOrder,
                         ::testing::Combine(::testing::Values(host::render::Backend::Cairo, host::render::Backend::Gl),
                                            ::testing::Values(0.0f, 8.0f)),
                         [](const auto& param) {
                             // Gives names such as Gl_rounded; they must differ from each other
                             // and hold only letters, digits and underscores.
                             return std::string(std::get<0>(param.param) == host::render::Backend::Gl ? "Gl"
                                                                                                      : "Cairo") +
                                    (std::get<1>(param.param) > 0.0f ? "_rounded" : "_square");
                         });

// --- Retained UI controls ---------------------------------------------------------------------

TEST(RetainedToggle, CheckBoxIsDrawnTickedAfterATapOnIt) {
    RenderWorld t;
    t.load(canvasWith(
        json::array({{{"id", "toggle"}, {"components", {uiRect(200, 100, 300, 40), {{"class", "Toggle"}}}}}})));
    t.frames(1);
    // The check box: 26 units square at the toggle's left, 2 units in.
    const Rect box{204, 109, 22, 22};
    // The box measured is two pixels smaller on each side than the drawn one, x 202 to 228 and y
    // 107 to 133, so its outline does not count. Ticked, it is filled with a strong blue that the
    // unticked box lacks.
    const auto accent = [](Vec4 c, int, int) { return c.b > 180.0f && c.r < 120.0f; };
    const auto white = [](Vec4 c, int, int) { return c.r > 230.0f && c.g > 230.0f && c.b > 230.0f; };
    const Picture off = t.picture();
    EXPECT_LT(fraction(off, box, accent), 0.05f);

    // The tap lands in the middle of the toggle, far to the right of the box: the whole control
    // answers, not the box alone.
    host::pointerTap(t.world, {350, 120});
    EXPECT_TRUE(t.world.findByPath("canvas/toggle")->getComponent<host::Toggle>()->isOn());
    const Picture on = t.picture();
    EXPECT_GT(fraction(on, box, accent), 0.5f);
    EXPECT_GT(fraction(on, box, white), 0.05f);  // the tick
}

// --- 3D view ----------------------------------------------------------------------------------

/// Centre of the pixels where orange shows (the player's colour here).
Vec2 orangeCentre(const Picture& p) {
    // Averages pixel centres, hence the added half, so the result can be compared with a projected
    // point, which is not tied to whole pixels.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Vec4 c = p.at(x, y);
            // Tests the ratios between channels rather than their values, since shading darkens
            // them together. The player's colour (1.0, 0.55, 0.1) has red at 1.8 times green and
            // green at 5.5 times blue, well past both bounds; the floor of 40 leaves out pixels
            // too dark to judge.
            if (c.r > 40.0f && c.r > 1.4f * c.g && c.g > 1.5f * c.b) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    EXPECT_GT(n, 200);
    // Without a match the check above has already failed; a fixed point is returned so that
    // nothing is divided by zero.
    return n == 0 ? Vec2(-1.0f) : Vec2(static_cast<float>(sx / n), static_cast<float>(sy / n));
}

// Compares two independent paths: the picture, measured by the centre of the orange pixels, and
// the camera's projection of the player's position before and after walking.
TEST(SceneViewPicture, PlayerMovesOnScreenByTheProjectedStepOfTheMovement) {
    RenderWorld t;
    t.load(json::array(
        {{{"id", "camera"},
          {"tag", "MainCamera"},
          {"position", {0, 2, -6}},
          {"euler", {10, 0, 0}},
          {"components", json::array()}},
         {{"id", "player"},
          {"tag", "Player"},
          {"position", {-1, 1, 2}},
          {"components",
           {{{"class", "CapsuleShape"}, {"fields", {{"radius", 0.4}, {"height", 1.6}, {"color", {1.0, 0.55, 0.1}}}}}}}},
         {{"id", "controller"},
          {"components", {{{"class", "GameController"}, {"fields", {{"m_Player", {{"ref", "player"}}}}}}}}}}));
    t.frames(1);
    host::GameObject* player = t.world.findByPath("player");
    const host::Vec3 from = player->transform().position();
    host::render::CameraView view;
    // The size must be that of the picture, or the projected points would be in another scale. One
    // view serves both positions, which holds only as long as the camera stands still.
    ASSERT_TRUE(host::render::CameraView::fromWorld(t.world, 1280, 720, view));
    const Vec2 drawnFrom = orangeCentre(t.picture());

    // Full stick forward for 30 frames of 1/60 s: 4 units per second along world forward.
    t.world.input().setAxis("Vertical", 1.0f);
    t.frames(30);
    t.world.input().setAxis("Vertical", 0.0f);
    const host::Vec3 to = player->transform().position();
    // 30 frames of 1/60 s at 4 units per second make 2 units. If the walk itself were wrong, the
    // comparison on the screen below would say nothing about the drawing.
    ASSERT_NEAR(to.z - from.z, 2.0f, 1e-3f);
    const Vec2 drawnTo = orangeCentre(t.picture());

    Vec2 a, b;
    ASSERT_TRUE(view.worldToScreen(from, a));
    ASSERT_TRUE(view.worldToScreen(to, b));
    EXPECT_NEAR(drawnFrom.x, a.x, 2.0f);
    EXPECT_NEAR(drawnFrom.y, a.y, 2.0f);
    // The step is held to a tighter bound than the place: the visible shape's centre need not be
    // exactly the projected centre, and an offset shared by both pictures drops out of the
    // difference.
    EXPECT_NEAR(drawnTo.x - drawnFrom.x, b.x - a.x, 1.5f);
    EXPECT_NEAR(drawnTo.y - drawnFrom.y, b.y - a.y, 1.5f);
    EXPECT_GT(std::abs(b.x - a.x) + std::abs(b.y - a.y), 20.0f);  // a step worth measuring
}

// The bare object stands at z -2, between the camera at z -5 and the sign at z 0. If something
// were drawn for it, it would cover the red that the first check looks for.
TEST(SceneViewPicture, BackFacesAreNotDrawnAndObjectsWithoutAShapeAreNot) {
    RenderWorld t;
    const json camera = {
        {"id", "camera"}, {"tag", "MainCamera"}, {"position", {0, 1, -5}}, {"components", json::array()}};
    // A quad seen from its front, then the same turned away; a bare object in between.
    t.load(
        json::array({camera,
                     {{"id", "sign"},
                      {"position", {0, 1, 0}},
                      {"euler", {0, 180, 0}},
                      {"components", {{{"class", "QuadShape"}, {"fields", {{"size", {2, 2}}, {"color", {1, 0, 0}}}}}}}},
                     {{"id", "bare"}, {"position", {0, 1, -2}}, {"components", json::array()}}}));
    t.frames(1);
    const auto red = [](Vec4 c, int, int) { return c.r > 100.0f && c.g < 40.0f && c.b < 40.0f; };
    // The rectangle is 80 pixels square around (640, 360), the middle of the picture, where the
    // camera looks straight at the sign.
    EXPECT_GT(fraction(t.picture(), Rect{600, 320, 80, 80}, red), 0.9f);
    // Turning the sign by half a turn leaves it in the same place with its back to the camera; the
    // picture reads the new rotation without a frame in between.
    t.world.findByPath("sign")->transform().setLocalEulerAngles({0, 0, 0});
    EXPECT_EQ(fraction(t.picture(), Rect{600, 320, 80, 80}, red), 0.0f);
}

// A backend may keep the last picture's 3D view while the camera and the solids stand still,
// and put it back only where the last picture's layers lay over it; after any change the
// picture must be the one a renderer drawing afresh makes.
struct SceneChange {
    // Also ends the test's name. The name "nothing" is special: it alone is allowed to leave the
    // picture as it was.
    const char* name;
    // Changes the world directly. No frame is run afterwards, so the renderer has to notice the
    // change from the world's state when it next draws.
    std::function<void(host::World&)> apply;
};

class KeptSceneView : public ::testing::TestWithParam<std::tuple<host::render::Backend, SceneChange>> {};

// One renderer draws the world before and after the change, and a second, which has no earlier
// picture to reuse, draws it after. The two must agree in each pixel, so a stale piece of the kept
// view or a layer left behind fails the test.
TEST_P(KeptSceneView, APictureAfterAChangeIsTheOneDrawnAfresh) {
    const auto& [backend, change] = GetParam();
    RenderWorld t;
    t.renderer = std::make_unique<host::render::FrameRenderer>(t.world, backend);
    json objects = canvasWith(
        json::array({{{"id", "panel"}, {"components", {panelImage(80, 60, 360, 200, {0.1, 0.1, 0.2, 0.8}, 12)}}},
                     {{"id", "label"},
                      {"components",
                       {uiRect(100, 80, 300, 60),
                        {{"class", "Text"}, {"fields", {{"text", "Hello there"}, {"fontSize", 28}}}}}}}}));
    // The camera and the solids are added after `canvasWith` has run, so they stand at the root of
    // the scene instead of under the canvas.
    for (const json& o : json::array(
             {{{"id", "camera"}, {"tag", "MainCamera"}, {"position", {0, 2, -6}}, {"components", json::array()}},
              {{"id", "box"},
               {"position", {-1, 1, 2}},
               {"components",
                {{{"class", "BoxShape"}, {"fields", {{"size", {1, 2, 1}}, {"color", {0.9, 0.2, 0.1}}}}}}}},
              {{"id", "ball"},
               {"position", {1.5, 1, 1}},
               {"components",
                {{{"class", "SphereShape"}, {"fields", {{"radius", 0.7}, {"color", {0.1, 0.4, 0.9}}}}}}}}}))
        objects.push_back(o);
    t.load(objects);
    t.frames(1);
    // A backend may keep the view only once it has drawn it alike twice.
    Picture before;
    for (int i = 0; i < 3; ++i) before = t.picture();
    change.apply(t.world);
    // Drawn by the renderer that already has three pictures behind it, the one whose kept view may
    // be out of date now.
    const Picture kept = t.picture();
    host::render::FrameRenderer fresh(t.world, backend);
    std::string error;
    ASSERT_TRUE(fresh.render(error)) << error;
    EXPECT_TRUE(kept == Picture::of(fresh)) << change.name;
    // Guards the comparison above: a change that does not show would make it pass without testing
    // anything.
    if (std::string(change.name) != "nothing") { EXPECT_FALSE(kept == before) << change.name << " changed nothing"; }
}

// The changes fall into three groups: the camera, which alters the whole view; a single solid, by
// place, colour, size or presence; and the layers, which leave the 3D view as it is but uncover or
// cover parts of it.
std::vector<SceneChange> sceneChanges() {
    // The changes are run after this function has returned, so they capture this helper by value;
    // a reference to it would dangle.
    const auto object = [](host::World& w, const char* path) { return w.findByPath(path); };
    return {
        {"nothing", [](host::World&) {}},
        {"cameraMoved",
         [=](host::World& w) {
             // A step of 0.05 units is small, yet the kept view is no longer right and must be
             // drawn again.
             auto& t = object(w, "camera")->transform();
             t.setPosition(t.position() + host::Vec3(0.05f, 0.0f, 0.0f));
         }},
        {"cameraTurned",
         [=](host::World& w) {
             object(w, "camera")->transform().setLocalEulerAngles({0, 3, 0});
         }},
        {"boxMoved",
         [=](host::World& w) {
             auto& t = object(w, "box")->transform();
             t.setPosition(t.position() + host::Vec3(0.0f, 0.1f, 0.0f));
         }},
        {"boxRecoloured",
         [=](host::World& w) {
             // The colour is assigned straight to the shape while the object stays where it was,
             // so comparing positions alone would miss this change.
             object(w, "box")->getComponent<host::BoxShape>()->color = {0.2f, 0.9f, 0.1f, 1.0f};
         }},
        {"boxResized",
         [=](host::World& w) {
             object(w, "box")->getComponent<host::BoxShape>()->size = {1, 3, 1};
         }},
        {"ballHidden", [=](host::World& w) { object(w, "ball")->setActive(false); }},
        // The view stays; the layers over it change, and where they were it shows again.
        {"labelMoved",
         [=](host::World& w) {
             // Moves the label to x 700 to 1000, y 500 to 560, off the panel and straight over the
             // 3D view. Its old place must show the translucent panel again, with the view behind
             // it.
             object(w, "canvas/label")->getComponent<host::UiRect>()->anchoredPosition = {700.0f, -500.0f};
         }},
        {"labelHidden", [=](host::World& w) { object(w, "canvas/label")->setActive(false); }},
        {"panelAndLabelHidden", [=](host::World& w) { object(w, "canvas")->setActive(false); }},
        {"labelRetold", [=](host::World& w) { object(w, "canvas/label")->getComponent<host::Text>()->setText("Bye"); }},
    };
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptSceneView,
                         ::testing::Combine(::testing::Values(host::render::Backend::Cairo, host::render::Backend::Gl),
                                            ::testing::ValuesIn(sceneChanges())),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param) == host::render::Backend::Gl ? "Gl"
                                                                                                      : "Cairo") +
                                    "_" + std::get<1>(param.param).name;
                         });

// --- Determinism --------------------------------------------------------------------------------

TEST(Determinism, TheSameStateGivesTheSamePixelsAndTheSamePngBytes) {
    // Draws one state three times, twice by the same renderer and once by a new one, so neither
    // leftovers from an earlier picture nor a renderer's own setup may show in the pixels.
    RenderWorld t(320.0f);
    t.world.prefs().setString("CountryCode", "DE");
    ASSERT_TRUE(t.world.loadScene("Startup")) << t.world.lastSceneError();
    t.frames(20);
    const Picture first = t.picture();
    const Picture again = t.picture();
    EXPECT_TRUE(first == again);
    host::render::FrameRenderer other(t.world);
    std::string error;
    ASSERT_TRUE(other.render(error)) << error;
    EXPECT_TRUE(Picture::of(other) == first);

    // The process id keeps test processes running at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(t.renderer->writePng((dir / "a.png").string(), error)) << error;
    ASSERT_TRUE(other.writePng((dir / "b.png").string(), error)) << error;
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string a = read(dir / "a.png");
    // A file that cannot be opened reads as an empty string, and two of those would be equal; the
    // size check makes the comparison mean something.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, read(dir / "b.png"));
    // The directory "missing" was never created, so writing must fail and leave a message instead
    // of reporting success.
    EXPECT_FALSE(t.renderer->writePng((dir / "missing" / "c.png").string(), error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

// The size is refused through the return value and the message, which must name the measurements
// so that the cause can be read from it. The height of 10 is ordinary: one side too long is
// enough.
TEST(Determinism, AScreenTooLargeIsRefusedWithAMessage) {
    RenderWorld t;
    t.world.screen() = host::Screen{100000, 10};
    std::string error;
    EXPECT_FALSE(t.renderer->render(error));
    EXPECT_NE(error.find("100000x10"), std::string::npos);
}

}  // namespace
