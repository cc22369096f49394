#include "platform/ui/PointerInput.h"

#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"

namespace host {

namespace {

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
    pressed->setPressed(false);
    if (controlAt(world, point) != pressed) return;
    if (auto* button = dynamic_cast<Button*>(pressed)) {
        button->click();
    } else if (auto* toggle = dynamic_cast<Toggle*>(pressed)) {
        toggle->click();
    } else if (auto* field = dynamic_cast<InputField*>(pressed)) {
        if (EventSystem* system = EventSystem::current(world)) {
            PointerEventData data(*system);
            data.position = point;
            data.clickCount = 1;
            field->onPointerClick(data);
        } else {
            field->activateInputField();
        }
    }
}

}  // namespace

void pointerDown(World& world, Vec2 point) {
    world.gui().queueMouseDown(point);
    if (Selectable* old = pressedControl(world)) old->setPressed(false);
    Selectable* hit = controlAt(world, point);
    if (hit == nullptr) return;
    hit->setPressed(true);
    // A press selects the control, as keyboard navigation would.
    if (EventSystem* system = EventSystem::current(world))
        system->setSelectedGameObject(&hit->gameObject(), BaseEventData(*system));
}

void pointerUp(World& world, Vec2 point) {
    world.gui().queueMouseUp(point);
    release(world, point);
}

void pointerTap(World& world, Vec2 point) {
    pointerDown(world, point);
    pointerUp(world, point);
}

}  // namespace host
