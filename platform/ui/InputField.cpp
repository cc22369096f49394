#include "platform/ui/InputField.h"

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/text/Utf8.h"
#include "platform/ui/PointerEventData.h"

namespace host {

void InputField::describe(TypeBuilder<InputField>& t) {
    describeSelectable(t);
    t.field("text", &InputField::text_);
    t.state([](const InputField& c, nlohmann::json& out) {
        out["text"] = c.text();
        out["active"] = c.isFocused();
    });
}

void InputField::setText(std::string text) {
    if (utf8::isValid(text)) {
        text_ = std::move(text);
    } else {
        text_ = utf8::sanitized(text);
    }
}

void InputField::onPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    activateInputField();
}

void InputField::activateInputField() {
    if (!isActiveAndEnabled()) return;
    focused_ = true;
    typingClaim_ = world().gui().claimTyping();
}

void InputField::onDeselect(const BaseEventData& data) {
    Selectable::onDeselect(data);
    deactivateInputField();
}

}  // namespace host
