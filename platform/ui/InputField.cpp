#include "platform/ui/InputField.h"

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/text/Utf8.h"
#include "platform/ui/PointerEventData.h"

namespace host {

bool FieldCodec<EditableText>::read(const nlohmann::json& j, EditableText& out, LoadContext& ctx, std::string& error) {
    std::string text;
    if (!FieldCodec<std::string>::read(j, text, ctx, error)) return false;
    out.setText(text);
    return true;
}

void FieldCodec<EditableText>::write(const EditableText& v, const SaveContext& ctx, nlohmann::json& out) {
    FieldCodec<std::string>::write(v.text(), ctx, out);
}

void InputField::describe(TypeBuilder<InputField>& t) {
    describeSelectable(t);
    t.field("text", &InputField::line_);
    t.state([](const InputField& c, nlohmann::json& out) {
        out["text"] = c.text();
        out["active"] = c.isFocused();
        // In code points, as a reader counts the text.
        out["caret"] = utf8::length(std::string_view(c.text()).substr(0, c.caret()));
    });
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

bool InputField::activate() {
    activateInputField();
    return true;
}

void InputField::onDeselect(const BaseEventData& data) {
    Selectable::onDeselect(data);
    deactivateInputField();
}

}  // namespace host
