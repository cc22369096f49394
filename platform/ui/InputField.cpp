/*
 * Routes the text of an input field to one of two holders: its own line, or the on-screen
 * keyboard's line while onKeyboard_ is set. The editing methods first call takeBackKeyboard, which
 * copies the text back once the keyboard is inactive, and then work on the holder that is left.
 * Activation hands the text over, and deactivation or update takes it back.
 */
#include "platform/ui/InputField.h"

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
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
    // The caret is a byte offset inside the field: at the end of "éa" it is 3, and 2 is reported.
    t.state([](const InputField& c, nlohmann::json& out) {
        out["text"] = c.text();
        out["active"] = c.isFocused();
        // In code points, as a reader counts the text.
        out["caret"] = utf8::length(std::string_view(c.text()).substr(0, c.caret()));
    });
}

const EditableText& InputField::current() const { return onKeyboard_ ? keyboard_->line() : line_; }

void InputField::takeBackKeyboard() {
    if (!onKeyboard_ || keyboard_->active()) return;
    line_ = keyboard_->line();
    onKeyboard_ = false;
}

void InputField::setText(std::string_view text) {
    takeBackKeyboard();
    if (onKeyboard_) {
        keyboard_->setText(text);
    } else {
        line_.setText(text);
    }
}

void InputField::type(std::string_view text) {
    takeBackKeyboard();
    if (onKeyboard_) {
        keyboard_->type(text);
    } else {
        line_.insert(text);
    }
}

bool InputField::edit(KeyCode key) {
    takeBackKeyboard();
    return onKeyboard_ ? keyboard_->edit(key) : line_.edit(key);
}

void InputField::onPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    activateInputField();
}

void InputField::activateInputField() {
    if (!isActiveAndEnabled()) return;
    focused_ = true;
    Gui& gui = world().gui();
    typingClaim_ = gui.claimTyping();  // puts away any keyboard, this field's own too
    // The text of a keyboard just put away has to be in line_ before line_ is passed to the
    // keyboard again below.
    takeBackKeyboard();
    // As on a phone: the keyboard comes up with the field's text, for a player without keys.
    if (keyboard_) {
        onKeyboard_ = TouchScreenKeyboard::reopen(gui, keyboard_, line_.text());
    } else {
        // When open gives no keyboard, keyboard_ stays null, typing goes to line_, and the next
        // activation tries again.
        keyboard_ = TouchScreenKeyboard::open(gui, line_.text());
        onKeyboard_ = keyboard_ != nullptr;
    }
}

void InputField::deactivateInputField() {
    focused_ = false;
    // Closing comes first, because takeBackKeyboard leaves an active keyboard alone.
    if (onKeyboard_) keyboard_->close();
    takeBackKeyboard();
}

void InputField::update() {
    if (!onKeyboard_ || keyboard_->active()) return;
    const bool finished = keyboard_->done();
    takeBackKeyboard();
    // If the keyboard was put away without Done, the field stays focused and typing goes on in
    // line_.
    if (finished) focused_ = false;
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
