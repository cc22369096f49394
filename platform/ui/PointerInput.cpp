/*
 * Turns pointer presses and releases into actions on whatever is in front: a full-screen ad first,
 * then the on-screen keyboard, then the GUI and the retained controls together. A press marks the
 * control under it as pressed and selects it; the release finds that control again by its pressed
 * flag and activates it only if the pointer is still over it. No state is kept here between the
 * two calls, as the flag and the keyboard's held key carry it.
 */
#include "platform/ui/PointerInput.h"

#include "platform/ads/AdLayout.h"
#include "platform/ads/MobileAdsSdk.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/KeyboardLayout.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiLayout.h"

namespace host {

namespace {

// The layout is built anew for each query, so it reflects objects that changed since the press.
Selectable* controlAt(World& world, Vec2 point) {
    UiLayout layout;
    layout.build(world);
    return layout.hit(point);
}

/// The control a press took and not yet released, or nullptr.
Selectable* pressedControl(World& world) {
    for (GameObject* o : world.objects()) {
        for (const auto& c : o->components()) {
            auto* s = dynamic_cast<Selectable*>(c.get());
            if (s != nullptr && s->isAlive() && s->isPressed()) return s;
        }
    }
    return nullptr;
}

void release(World& world, Vec2 point) {
    Selectable* pressed = pressedControl(world);
    if (pressed == nullptr) return;
    // The flag is cleared before activate, which may destroy the control, and also when the
    // release misses it, so a drag off the control cancels the press.
    pressed->setPressed(false);
    if (controlAt(world, point) != pressed) return;
    pressed->activate();
}

KeyboardLayout keyboardLayout(const World& world) {
    return KeyboardLayout(static_cast<float>(world.screen().width), static_cast<float>(world.screen().height));
}

TouchScreenKeyboard* openKeyboard(World& world) {
    TouchScreenKeyboard* keyboard = world.gui().keyboard();
    return keyboard != nullptr && keyboard->active() ? keyboard : nullptr;
}

void pressKey(TouchScreenKeyboard& keyboard, const KeyboardKey& key) {
    switch (key.action) {
        case KeyboardKey::Action::Character: keyboard.type(key.character); return;
        case KeyboardKey::Action::Backspace: keyboard.backspace(); return;
        case KeyboardKey::Action::Done: keyboard.finish(); return;
    }
}

bool interstitialShown(World& world) { return world.ads().shownInterstitial() != 0; }

}  // namespace

void pointerDown(World& world, Vec2 point) {
    // A full-screen ad covers the game: only its close button answers, at the release.
    if (interstitialShown(world)) return;
    if (TouchScreenKeyboard* keyboard = openKeyboard(world)) {
        const KeyboardLayout layout = keyboardLayout(world);
        if (layout.panel().contains(point)) {
            // The key is only held here and acts at the release; a press on the panel does not
            // reach the GUI or the controls beneath.
            keyboard->hold(layout.keyAt(point));
            return;
        }
    }
    world.gui().queueMouseDown(point);
    // A second press without a release between would leave two controls pressed, and release acts
    // on the first it finds.
    if (Selectable* old = pressedControl(world)) old->setPressed(false);
    Selectable* hit = controlAt(world, point);
    if (hit == nullptr) return;
    hit->setPressed(true);
    // A press selects the control, as keyboard navigation would.
    if (EventSystem* system = EventSystem::current(world))
        system->setSelectedGameObject(&hit->gameObject(), BaseEventData(*system));
}

void pointerUp(World& world, Vec2 point) {
    if (interstitialShown(world)) {
        const auto w = static_cast<float>(world.screen().width);
        const auto h = static_cast<float>(world.screen().height);
        if (ads::interstitialCloseButton(w, h).contains(point)) world.ads().closeInterstitial();
        return;
    }
    if (TouchScreenKeyboard* keyboard = openKeyboard(world); keyboard != nullptr && keyboard->holding()) {
        const int held = keyboard->release();
        const KeyboardLayout layout = keyboardLayout(world);
        // Sliding from one key to another types nothing; the test for a negative held also guards
        // the index.
        if (held >= 0 && layout.keyAt(point) == held)
            pressKey(*keyboard, layout.keys()[static_cast<std::size_t>(held)]);
        return;
    }
    world.gui().queueMouseUp(point);
    release(world, point);
}

void pointerTap(World& world, Vec2 point) {
    pointerDown(world, point);
    pointerUp(world, point);
}

}  // namespace host
