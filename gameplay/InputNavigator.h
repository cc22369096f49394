#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/EventSystem.h"

/// Moves the UI focus to the control below the selected one when a navigation key goes down,
/// activating a text field it lands on; without a control below, to the first-selected object.
class InputNavigator : public host::Component {
private:
    host::Ref<host::EventSystem> system;

public:
    /// The keys that move the focus.
    std::vector<host::KeyCode> NavigationKeys{host::KeyCode::Tab};

    void start() override;
    void update() override;

    static void describe(host::TypeBuilder<InputNavigator>& t) {
        t.field("NavigationKeys", &InputNavigator::NavigationKeys);
    }

private:
    bool _keyDown = false;

    bool warnedNoSystem_ = false;
    bool warnedNothingSelected_ = false;
    bool warnedNotSelectable_ = false;
};
