/*
 * Moves the selection between objects and activates the selected control on a submit key.
 * setSelectedGameObject is the one place here that changes selected_, and selecting_ refuses a
 * nested change while the handlers run, which also keeps scratch_ from being refilled under the
 * loops.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <utility>

#include "platform/core/Input.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/ui/Selectable.h"

namespace host {

EventSystem* EventSystem::current(World& world) { return world.findObjectOfType<EventSystem>(); }

void EventSystem::setSelectedGameObject(GameObject* object, const BaseEventData& data) {
    if (selecting_) {
        log().warning("EventSystem: a selection was attempted while another one was in progress; ignored");
        return;
    }
    GameObject* old = selected_.get();
    if (object == old) return;

    selecting_ = true;
    if (old != nullptr) {
        old->getComponents(scratch_);
        for (Selectable* s : scratch_) s->onDeselect(data);
    }
    // Set between the two loops, so onDeselect handlers that query the system still see the old
    // object and onSelect handlers see the new one. An onDeselect handler may have destroyed the
    // new object, hence the isAlive check.
    selected_ = object;
    if (object != nullptr && object->isAlive()) {
        object->getComponents(scratch_);
        for (Selectable* s : scratch_) s->onSelect(data);
    }
    scratch_.clear();
    selecting_ = false;
}

void EventSystem::update() {
    if (submitKeys.empty() || !input().anyKeyDown()) return;
    const bool submit =
        std::any_of(submitKeys.begin(), submitKeys.end(), [&](KeyCode key) { return input().getKeyDown(key); });
    GameObject* selected = selected_.get();
    if (!submit || selected == nullptr || !selected->activeInHierarchy()) return;
    // A copy: the activation may select (which reuses scratch_) or destroy the control. Only
    // a control that takes no activation lets the loop go on, and it changed nothing.
    selected->getComponents(scratch_);
    const std::vector<Selectable*> controls = std::exchange(scratch_, {});
    for (Selectable* s : controls) {
        if (s->isActiveAndEnabled() && s->activate()) break;
    }
}

void EventSystem::start() {
    // A selection made before start wins over the scene's first-selected object.
    if (selected_ || !firstSelected_) return;
    setSelectedGameObject(firstSelected_.get(), BaseEventData(*this));
}

}  // namespace host
