#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/TypeRegistry.h"
#include "platform/gui/EditableText.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/Selectable.h"

namespace host {

class PointerEventData;
class TouchScreenKeyboard;

/// A retained-UI text input field. A left-button pointer click activates it for typing at once,
/// taking the typing from the on-screen keyboard and the GUI's text fields, and opens the
/// device's on-screen keyboard with its text (on a device that has one), which edits the field
/// until its Done key; losing the selection deactivates it. While active it shows a caret, where
/// typing goes and the editing keys work.
class InputField : public Selectable {
public:
    const std::string& text() const { return current().text(); }
    /// Malformed UTF-8 in the text becomes U+FFFD; the caret goes to the end.
    void setText(std::string_view text);
    /// Byte offset of the caret in the text.
    std::size_t caret() const { return current().caret(); }
    /// Typed text goes in at the caret.
    void type(std::string_view text);
    /// Backspace, Delete, Left, Right, Home and End; false for the other keys.
    bool edit(KeyCode key);

    /// Active for typing.
    bool isFocused() const { return focused_; }
    /// When it last activated, ordered against the GUI's text fields (see Gui::claimTyping).
    std::uint64_t typingClaim() const { return typingClaim_; }

    /// Activates the field when the button is the left one and the field is active and enabled.
    void onPointerClick(PointerEventData& data);
    void activateInputField();
    void deactivateInputField();
    /// A tap or a scripted click: activates the field for typing.
    bool activate() override;

    void onDeselect(const BaseEventData& data) override;
    /// Takes back the text of its on-screen keyboard once that is put away; Done ends the typing.
    void update() override;

    static void describe(TypeBuilder<InputField>& t);

private:
    /// The on-screen keyboard's line while the field has one, else its own.
    const EditableText& current() const;
    /// Keeps the text of a keyboard that was put away and lets go of it.
    void takeBackKeyboard();

    EditableText line_;
    /// Kept once made, and opened again at each activation.
    std::shared_ptr<TouchScreenKeyboard> keyboard_;
    /// The text lives in the keyboard while it is up.
    bool onKeyboard_ = false;
    bool focused_ = false;
    std::uint64_t typingClaim_ = 0;
};

/// A scene file holds the text alone; the caret starts at its end.
template <>
struct FieldCodec<EditableText> {
    static bool read(const nlohmann::json& j, EditableText& out, LoadContext& ctx, std::string& error);
    static void write(const EditableText& v, const SaveContext& ctx, nlohmann::json& out);
    static constexpr const char* typeName = "string";
};

}  // namespace host
