#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

/// The mount switch: removes the player and the main camera.
class switchhorse : public host::Component {
public:
    /// The object tagged "MainCamera" found by the last SwitchOn.
    host::Ref<host::GameObject> Camera;
    /// The object tagged "Player" found by the last SwitchOn.
    host::Ref<host::GameObject> Player;

    /// Destroys one active "Player" object, then one active "MainCamera" object, within the call.
    void SwitchOn();

    static void describe(host::TypeBuilder<switchhorse>& t) { t.operation("SwitchOn", &switchhorse::SwitchOn); }
};
