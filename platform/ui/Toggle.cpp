/*
 * Flips and stores an on-state and raises an event when it changes.
 */
#include "platform/ui/Toggle.h"

#include <nlohmann/json.hpp>

namespace host {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the event, so that a listener reading isOn() sees the new state.
    isOn_ = on;
    onValueChanged_.invoke(*this, on);
}

void Toggle::click() {
    if (!isActiveAndEnabled()) return;
    setIsOn(!isOn_);
}

void Toggle::describe(TypeBuilder<Toggle>& t) {
    describeSelectable(t);
    t.field("isOn", &Toggle::isOn_).operation("Toggle", &Toggle::click);
    t.state([](const Toggle& c, nlohmann::json& out) { out["isOn"] = c.isOn(); });
}

}  // namespace host
