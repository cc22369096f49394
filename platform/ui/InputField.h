#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/TypeRegistry.h"
#include "platform/gui/EditableText.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/Selectable.h"

namespace host {

class PointerEventData;

/// A retained-UI text input field. A left-button pointer click activates it for typing at once,
/// taking the typing from the on-screen keyboard and the GUI's text fields; losing the selection
/// deactivates it. While active it shows a caret, where typing goes and the editing keys work.
class InputField : public Selectable {
public:
    const std::string& text() const { return line_.text(); }
    /// Malformed UTF-8 in the text becomes U+FFFD; the caret goes to the end.
    void setText(std::string_view text) { line_.setText(text); }
    /// Byte offset of the caret in the text.
    std::size_t caret() const { return line_.caret(); }
    /// Typed text goes in at the caret.
    void type(std::string_view text) { line_.insert(text); }
    /// Backspace, Delete, Left, Right, Home and End; false for the other keys.
    bool edit(KeyCode key) { return line_.edit(key); }

    /// Active for typing.
    bool isFocused() const { return focused_; }
    /// When it last activated, ordered against the GUI's text fields (see Gui::claimTyping).
    std::uint64_t typingClaim() const { return typingClaim_; }

    /// Activates the field when the button is the left one and the field is active and enabled.
    void onPointerClick(PointerEventData& data);
    void activateInputField();
    void deactivateInputField() { focused_ = false; }
    /// A tap or a scripted click: activates the field for typing.
    bool activate() override;

    void onDeselect(const BaseEventData& data) override;

    static void describe(TypeBuilder<InputField>& t);

private:
    EditableText line_;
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
