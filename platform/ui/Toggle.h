#pragma once

#include "platform/core/TypeRegistry.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/Selectable.h"

namespace host {

/// A retained-UI toggle: an on-state and an event raised whenever that state changes.
class Toggle : public Selectable {
public:
    bool isOn() const { return isOn_; }
    /// Raises the value-changed event when the state changes, also when set from code; setting
    /// the state it already has raises nothing.
    void setIsOn(bool on);

    /// Raised with the new state at every change.
    ControlEvent<bool>& onValueChanged() { return onValueChanged_; }

    /// What a tap does: flips the state. Ignored while the toggle is not active and enabled.
    void click();
    bool activate() override {
        click();
        return true;
    }

    /// Scene field "isOn" (no event at load), operation "Toggle" (a tap).
    static void describe(TypeBuilder<Toggle>& t);

private:
    bool isOn_ = false;
    ControlEvent<bool> onValueChanged_;
};

}  // namespace host
