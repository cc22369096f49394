/*
 * Checks how finger and mouse presses turn into taps on controls. Each case plays a short sequence
 * of events against a fresh world with two toggles, then compares which of them ended up on. A
 * press is remembered until its release, which activates the control, so cases that cancel it or
 * release something else must leave both toggles off.
 */
#include "platform/web/TouchPresses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

namespace host::web {
namespace {

// Two toggles side by side on a 1280x720 screen: A at x 0..200, B at x 400..600, both y 0..100.
struct TwoToggles {
    TwoToggles() {
        world.screen() = Screen{1280, 720};
        GameObject& canvas = world.createObject("Canvas");
        canvas.addComponent<Canvas>();
        a = &add("A", 0);
        b = &add("B", 400);
    }
    Toggle& add(const char* name, float x) {
        GameObject& o = world.createObject(name, world.findByPath("Canvas"));
        auto& r = o.addComponent<UiRect>();
        // Anchors and pivot at (0, 1) pin the control's top left corner to the canvas's, so x =
        // 400 with a width of 200 covers 400 to 600.
        r.anchorMin = r.anchorMax = r.pivot = {0, 1};
        r.anchoredPosition = {x, 0};
        r.sizeDelta = {200, 100};
        return o.addComponent<Toggle>();
    }
    // The letters come out in a fixed order, whichever toggle flipped first. A second tap would
    // turn a toggle off again, so a letter also rules out a double activation.
    std::string ticked() const { return std::string(a->isOn() ? "A" : "") + (b->isOn() ? "B" : ""); }

    World world;
    Toggle* a = nullptr;
    Toggle* b = nullptr;
};

constexpr Vec2 kOnA{100, 50};
constexpr Vec2 kOnB{500, 50};

TEST(TouchPresses, FingersAndTheMouseTapWhereTheyShould) {
    struct Case {
        const char* what;
        std::function<void(TouchPresses&)> play;
        const char* ticked;
    };
    const Case cases[] = {
        {"a finger taps where it lands",
         [](TouchPresses& p) {
             // The lift carries no position, so the tap goes to the point where the finger landed.
             p.fingerDown(1, kOnA);
             p.fingerUp(1);
         },
         "A"},
        {"two fingers at once tap both, in the order they landed",
         [](TouchPresses& p) {
             p.fingerDown(1, kOnA);
             p.fingerDown(2, kOnB);
             p.fingerUp(1);
             p.fingerUp(2);
         },
         "AB"},
        {"the second finger lifting first still leaves both taps",
         [](TouchPresses& p) {
             p.fingerDown(1, kOnA);
             p.fingerDown(2, kOnB);
             p.fingerUp(2);
             p.fingerUp(1);
         },
         "AB"},
        {"another finger's lift does not end the press",
         [](TouchPresses& p) {
             p.fingerDown(1, kOnA);
             // Finger 7 never landed. Finger 1 is still down at the end, so nothing has been
             // activated yet.
             p.fingerUp(7);
         },
         ""},
        {"a gesture the browser took taps nothing",
         [](TouchPresses& p) {
             p.fingerDown(1, kOnA);
             p.fingersCancelled();
             // The lift arrives after the cancel and must find no press left to finish.
             p.fingerUp(1);
         },
         ""},
        {"a finger outside the game presses nothing",
         [](TouchPresses& p) {
             p.fingerDown(1, std::nullopt);
             p.fingerUp(1);
         },
         ""},
        {"the mouse released over the control it pressed",
         [](TouchPresses& p) {
             p.mouseDown(kOnB);
             p.mouseUp(kOnB);
         },
         "B"},
        {"the mouse released over another control activates neither",
         [](TouchPresses& p) {
             p.mouseDown(kOnA);
             // Unlike a finger's lift, the mouse release has a point of its own, and it must be
             // over the control that was pressed.
             p.mouseUp(kOnB);
         },
         ""},
        {"a finger's lift does not end the mouse's press",
         [](TouchPresses& p) {
             p.mouseDown(kOnA);
             // Even finger id 0 must not be taken for the mouse.
             p.fingerUp(0);
             p.mouseUp(kOnA);
         },
         "A"},
        {"focus lost during a press",
         [](TouchPresses& p) {
             p.fingerDown(1, kOnA);
             p.cancel();
             p.fingerUp(1);
         },
         ""},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps toggles switched on by one from leaking into the next.
        // It is declared before presses, which works on it, and so outlives it.
        TwoToggles t;
        TouchPresses presses(t.world);
        c.play(presses);
        EXPECT_EQ(t.ticked(), c.ticked) << c.what;
    }
}

}  // namespace
}  // namespace host::web
