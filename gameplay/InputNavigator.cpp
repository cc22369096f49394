/*
 * Watches for navigation keys and moves the UI selection on by one control per key press. The
 * event system is taken once in start(); update() then checks the key, the event system, the
 * selection and its control in turn, and leaves the focus alone at the first that fails. Each
 * failure after the key check has its own flag, so it is logged once and not in every frame.
 */
#include "gameplay/InputNavigator.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/ui/BaseEventData.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Selectable.h"

void InputNavigator::start() {
    system = host::EventSystem::current(world());
    if (!system) {
        // Setting the flag here also silences the message in update(), which would otherwise
        // report a system that was not there at start as gone.
        warnedNoSystem_ = true;
        log().warning("InputNavigator: no UI event system at start; navigation keys do nothing");
    }
}

void InputNavigator::update() {
    _keyDown = false;
    // The key list is walked only in a frame in which some key went down.
    if (input().anyKeyDown()) {
        for (const host::KeyCode key : NavigationKeys) {
            if (input().getKeyDown(key)) {
                _keyDown = true;
                break;
            }
        }
    }
    if (!_keyDown) return;

    host::EventSystem* eventSystem = system.get();
    if (eventSystem == nullptr) {
        if (!warnedNoSystem_) {
            warnedNoSystem_ = true;
            log().warning("InputNavigator: the UI event system is gone; navigation keys do nothing");
        }
        return;
    }
    host::GameObject* selected = eventSystem->currentSelectedGameObject();
    if (selected == nullptr) {
        if (!warnedNothingSelected_) {
            warnedNothingSelected_ = true;
            log().warning("InputNavigator: a navigation key went down with nothing selected; the focus stays");
        }
        return;
    }
    host::Selectable* sel = selected->getComponent<host::Selectable>();
    if (sel == nullptr) {
        if (!warnedNotSelectable_) {
            warnedNotSelectable_ = true;
            log().warning("InputNavigator: the selected object \"" + selected->name() +
                          "\" is no selectable control; the focus stays");
        }
        return;
    }

    host::Selectable* next = sel->findSelectableOnDown();
    if (next != nullptr) {
        if (host::InputField* field = next->gameObject().getComponent<host::InputField>()) {
            // As if the user had tapped the field: it activates for typing.
            host::PointerEventData click(*eventSystem);
            click.button = host::PointerEventData::InputButton::Left;
            field->onPointerClick(click);
        }
        eventSystem->setSelectedGameObject(&next->gameObject(), host::BaseEventData(*eventSystem));
    } else {
        // Nothing lies below, so the focus wraps: with A, B and C stacked and A first-selected,
        // the key pressed on C leads back to A.
        eventSystem->setSelectedGameObject(eventSystem->firstSelectedGameObject(), host::BaseEventData(*eventSystem));
    }
}
