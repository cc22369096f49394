// What the shipped screens show a player: every text fits where it is drawn, captions stand out
// from their buttons, and the screens keep their parts on screen at phone sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "consent/BirthDateForm.h"
#include "platform/ads/MobileAdsSdk.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/render/CameraView.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/TextPainter.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "tests/platform/render/Picture.h"
#include "tests/support/SimulatedAds.h"
#include "tests/support/TestWorld.h"

namespace {

using host::Rect;
using host::Vec4;
using render_test::Picture;

/// A shipped scene, run a few frames at a screen size and density.
struct ShippedScreen : testing_support::TestWorld {
    // Works on the base's world; as a member of the derived struct it is destroyed before that
    // world.
    std::unique_ptr<host::render::FrameRenderer> renderer;

    // The simulated ads, component types, resources, folders, density, size and country are all
    // set before the scene loads, since the scene starts up with what it finds then. If loading
    // fails, no frame is run and loaded stays false, which each test asserts first.
    ShippedScreen(const char* scene, int width, int height, float dpi) {
        testing_support::installSimulatedAds(world);
        registerAllComponents(world.types());
        world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
        world.scenes().setDirectory(GAME_SCENE_DIR);
        world.input().setDpi(dpi);
        world.setScreen(host::Screen{width, height});
        world.prefs().setString("CountryCode", "DE");
        renderer = std::make_unique<host::render::FrameRenderer>(world);
        loaded = world.loadScene(scene);
        if (loaded) frames(3);
    }
    // A failed render is recorded as a test failure but does not stop the test; the caller still
    // gets a copy of whatever the renderer holds.
    Picture picture() {
        std::string error;
        EXPECT_TRUE(renderer->render(error)) << error;
        return Picture::of(*renderer);
    }
    // Builds a fresh layout on each call, so the rectangle matches the world as it is now. A path
    // that is not found, or an object outside the layout, gives a default Rect; callers assert a
    // width above zero to catch that.
    Rect rectOf(const char* path) {
        host::GameObject* object = world.findByPath(path);
        host::UiLayout layout;
        for (const auto& n : layout.build(world))
            if (n.object == object) return n.rect;
        return {};
    }
    bool loaded = false;
};

struct Size {
    int width, height;
    float dpi;
};
// Desktop, a phone held upright, and a wide phone held sideways.
constexpr Size kSizes[] = {{1280, 720, 96.0f}, {720, 1280, 320.0f}, {2400, 1080, 400.0f}};
// AdBreak is not in this list; the interstitial test reaches it by playing from the menu.
const char* const kScenes[] = {"Startup", "Menu", "PrivacyChoices", "MainMenuEvo", "BigHouseEvo", "AnimationDemo"};

std::string where(const char* scene, const Size& s) {
    return std::string(scene) + " at " + std::to_string(s.width) + "x" + std::to_string(s.height);
}

/// Measures text as the pictures set it.
struct Measure {
    host::render::TextPainter text;
};

// Reads the draw list left by the last frame and measures each text against the room its own style
// leaves, so padding, font size and wrapping are those of the command.
TEST(ShippedScreens, EveryImmediateModeTextFitsItsRectangle) {
    Measure m;
    for (const char* scene : kScenes) {
        for (const Size& size : kSizes) {
            ShippedScreen t(scene, size.width, size.height, size.dpi);
            ASSERT_TRUE(t.loaded) << t.world.lastSceneError();
            for (const host::DrawCommand& cmd : t.world.gui().drawList()) {
                if (cmd.text.empty()) continue;
                SCOPED_TRACE(where(scene, size) + ": '" + cmd.text + "'");
                const auto fontSize = static_cast<float>(cmd.style.effectiveFontSize());
                float inner = cmd.rect.width - 2.0f * cmd.style.padding;
                // A toggle's caption has less room: at a height of 30 it loses min(28, 16) + 6 =
                // 22 pixels, at a height of 14 it loses 12 + 6 = 18.
                if (cmd.kind == host::DrawKind::Toggle) inner -= std::min(cmd.rect.height - 2.0f, 16.0f) + 6.0f;
                // Wrapped text can always break to the width, so its height is what may overflow;
                // a single line is held to the width instead. The small allowances absorb
                // rounding.
                if (cmd.style.wordWrap) {
                    EXPECT_LE(m.text.wrappedHeight(cmd.text, fontSize, inner),
                              cmd.rect.height - 2.0f * cmd.style.padding + 1.0f);
                } else {
                    EXPECT_LE(m.text.width(cmd.text, fontSize), inner + 0.5f);
                }
            }
        }
    }
}

// Measures each label wrapped to the width of its layout rectangle and compares the height. Where
// the form exists, the whole screen is measured again for each message.
TEST(ShippedScreens, EveryRetainedTextAndEveryFormMessageFitsItsRectangle) {
    // The form's messages are written only after a bad date: each is put in its place in turn.
    std::vector<std::string> messages;
    for (const auto& [year, month] : std::vector<std::pair<const char*, const char*>>{
             {"", ""}, {"2010x", ""}, {"3000", ""}, {"1800", ""}, {"2010", ""}, {"2010", "13"}, {"2024", "12"}}) {
        std::int32_t y = 0, mo = 0;
        messages.push_back(BirthDateForm::check(year, month, 2024, 6, y, mo));
        // A pair accepted as a good date would give an empty message, and the loop below skips
        // empty labels, so that round would check nothing.
        ASSERT_FALSE(messages.back().empty()) << year << "/" << month;
    }
    Measure m;
    for (const char* scene : kScenes) {
        for (const Size& size : kSizes) {
            ShippedScreen t(scene, size.width, size.height, size.dpi);
            ASSERT_TRUE(t.loaded) << t.world.lastSceneError();
            host::GameObject* form = t.world.findByPath("UI/Form/Message");
            const std::size_t rounds = form != nullptr ? messages.size() : 1;
            for (std::size_t round = 0; round < rounds; ++round) {
                // The text is set before the layout is built, so the layout already takes the new
                // message into account.
                if (form != nullptr) form->getComponent<host::Text>()->setText(messages[round]);
                host::UiLayout layout;
                for (const auto& n : layout.build(t.world)) {
                    const auto* label = n.object->getComponent<host::Text>();
                    if (label == nullptr || label->text().empty() || !label->enabled() || label->developerLabel)
                        continue;
                    SCOPED_TRACE(where(scene, size) + ": '" + label->text() + "'");
                    // The label's size is in the canvas's own units while the rectangle is already
                    // scaled: size 20 at scale 1.5 must be measured as 30.
                    const float fontSize = static_cast<float>(label->fontSize) * n.scale;
                    EXPECT_LE(m.text.wrappedHeight(label->text(), fontSize, n.rect.width, label->bold),
                              n.rect.height + 1.0f);
                }
            }
        }
    }
}

// Relative luminance as WCAG defines it, from channels in 0..255. The weights add up to 1, so
// black gives 0 and white gives 1; alpha plays no part.
double luminance(Vec4 c) {
    const auto linear = [](float v) {
        const double s = v / 255.0;
        // sRGB values are not proportional to light and must be made linear before they are
        // weighted; the darkest ones follow a straight line, the rest a power curve.
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The order of the two colours does not matter. Equal colours give 1, and black with white gives
// 1.05 / 0.05 = 21, the highest value for opaque colours.
double contrast(Vec4 a, Vec4 b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Works on the rendered pixels rather than on the colours set in the scene, so it judges what is
// really drawn.
TEST(ShippedScreens, TheAnimationDemosBackCaptionStandsOutFromItsButton) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(where("AnimationDemo", size));
        ShippedScreen t("AnimationDemo", size.width, size.height, size.dpi);
        ASSERT_TRUE(t.loaded) << t.world.lastSceneError();
        const Rect back = t.rectOf("UI/Back");
        ASSERT_GT(back.width, 0.0f);
        const Picture p = t.picture();
        // The face just inside the left edge, and the caption's brightest ink.
        const Vec4 face =
            p.at(static_cast<int>(back.x + back.width * 0.06f), static_cast<int>(back.y + back.height / 2));
        // 1 is the contrast of a colour with itself, so a plain button with no visible caption
        // stays near it and fails. The best pixel is taken because glyph edges blend into the face
        // and would pull an average down.
        double best = 1.0;
        // Scans the middle half of the button: with x 100 and width 200, the columns 150 to 249,
        // clear of the face sample at 112.
        for (int y = static_cast<int>(back.y); y < static_cast<int>(back.y + back.height); ++y)
            for (int x = static_cast<int>(back.x + back.width * 0.25f);
                 x < static_cast<int>(back.x + back.width * 0.75f); ++x)
                best = std::max(best, contrast(p.at(x, y), face));
        // 4.5 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(best, 4.5);
    }
}

// Projects points through the scene's camera instead of searching a picture for the globe, so
// nothing has to be rendered.
TEST(ShippedScreens, TheGlobeShowsBesideOrAboveTheConsentDialogAtEverySize) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(where("Startup", size));
        ShippedScreen t("Startup", size.width, size.height, size.dpi);
        ASSERT_TRUE(t.loaded) << t.world.lastSceneError();
        host::GameObject* globe = t.world.findByPath("Globe");
        ASSERT_NE(globe, nullptr);
        host::render::CameraView view;
        ASSERT_TRUE(host::render::CameraView::fromWorld(t.world, static_cast<float>(size.width),
                                                        static_cast<float>(size.height), view));
        // The globe's centre and its rim (radius 3) left, right, above and below it.
        const Rect dialog = t.rectOf("GDPRPanel/Dialog");
        ASSERT_GT(dialog.width, 0.0f);
        const host::Vec3 centre = globe->transform().position();
        // The offsets run along the world's axes and are added to the globe's centre before
        // projection.
        for (const host::Vec3 rim : {host::Vec3(0, 0, 0), host::Vec3(3, 0, 0), host::Vec3(-3, 0, 0),
                                     host::Vec3(0, 3, 0), host::Vec3(0, -3, 0)}) {
            host::Vec2 p;
            ASSERT_TRUE(view.worldToScreen(centre + rim, p));
            EXPECT_TRUE(p.x >= 0.0f && p.x <= static_cast<float>(size.width) && p.y >= 0.0f &&
                        p.y <= static_cast<float>(size.height))
                << "off screen at " << p.x << "," << p.y;
            // The comparisons are strict, so a point exactly on the dialog's edge counts as beside
            // it. One point inside is enough to fail.
            EXPECT_FALSE(p.x > dialog.x && p.x < dialog.x + dialog.width && p.y > dialog.y &&
                         p.y < dialog.y + dialog.height)
                << "behind the dialog at " << p.x << "," << p.y;
        }
    }
}

// One loaded scene is turned and turned back without a reload, as happens when a player rotates a
// phone.
TEST(ShippedScreens, TurningTheScreenReframesTheStartViewAndTurningBackRestoresIt) {
    ShippedScreen t("Startup", 1280, 720, 96.0f);
    ASSERT_TRUE(t.loaded) << t.world.lastSceneError();
    host::GameObject* camera = t.world.mainCamera();
    ASSERT_NE(camera, nullptr);
    const host::Vec3 position = camera->transform().localPosition();
    const host::Quat rotation = camera->transform().localRotation();
    // Changes the size in place; the frame that follows gives the scene its chance to react.
    t.world.screen() = host::Screen{720, 1280};
    t.frames(1);
    // Without this check, a camera that never moves would pass the comparison at the end.
    EXPECT_FALSE(host::approxEqual(camera->transform().localPosition(), position));
    t.world.screen() = host::Screen{1280, 720};
    t.frames(1);
    EXPECT_TRUE(host::approxEqual(camera->transform().localPosition(), position));
    EXPECT_EQ(camera->transform().localRotation(), rotation);
}

// Gets to the ad as a player does, from the menu through a level button, and then reads the
// margins from the picture.
TEST(ShippedScreens, TheInterstitialCardKeepsAMarginOnEverySide) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(where("AdBreak", size));
        // The menu's ad manager loads the interstitial; a level button leads to the ad break.
        ShippedScreen t("Menu", size.width, size.height, size.dpi);
        ASSERT_TRUE(t.loaded) << t.world.lastSceneError();
        // The ad has to be loaded before the click, so the menu runs for a second first.
        t.runFor(1.0f);
        host::GameObject* play = t.world.findByPath("Levels/PlayHouse");
        ASSERT_NE(play, nullptr);
        play->getComponent<host::Button>()->click();
        // Stops as soon as an interstitial is up, and gives up after 600 frames so that a missing
        // ad fails the assert below instead of hanging the test.
        for (int frame = 0; frame < 600 && !(t.world.ads().shownInterstitial() != 0); ++frame) t.frames(1);
        ASSERT_TRUE((t.world.ads().shownInterstitial() != 0));
        const Picture p = t.picture();
        // The backdrop is one dark colour; the card is a bright gradient. Each row through the
        // middle of the screen starts and ends on backdrop, with a margin of 3% at least.
        const int y = size.height / 2;
        const Vec4 backdrop = p.at(0, 0);
        // 1280 gives 38 pixels, 720 gives 21 and 2400 gives 72; the floor of 8 would matter only
        // for screens narrower than 267.
        const int margin = std::max(8, size.width * 3 / 100);
        // Walks inwards from both edges at once; the distance of 2 allows for slight differences
        // in colour.
        for (int x = 0; x < margin; ++x) {
            EXPECT_LE(render_test::distance(p.at(x, y), backdrop), 2.0f) << x;
            EXPECT_LE(render_test::distance(p.at(size.width - 1 - x, y), backdrop), 2.0f) << size.width - 1 - x;
        }
        // An eighth of the width left of centre, column 480 of 1280, must differ clearly from the
        // backdrop. Otherwise an empty dark screen would pass the margin checks.
        EXPECT_GT(render_test::distance(p.at(size.width / 2 - size.width / 8, y), backdrop), 40.0f) << "the card";
    }
}

}  // namespace
