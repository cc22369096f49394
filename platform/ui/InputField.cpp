#include "platform/ui/InputField.h"

#include "platform/ui/PointerEventData.h"

namespace host {

void InputField::onPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    activateInputField();
}

void InputField::activateInputField() {
    if (!isActiveAndEnabled()) return;
    focused_ = true;
}

void InputField::onDeselect(const BaseEventData& data) {
    Selectable::onDeselect(data);
    deactivateInputField();
}

}  // namespace host
