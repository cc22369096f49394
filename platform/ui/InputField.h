#pragma once

#include <cstdint>
#include <string>

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Selectable.h"

namespace host {

class PointerEventData;

/// A retained-UI text input field. A left-button pointer click activates it for typing at once,
/// taking the typing from the on-screen keyboard and the GUI's text fields; losing the selection
/// deactivates it.
class InputField : public Selectable {
public:
    const std::string& text() const { return text_; }
    /// Malformed UTF-8 in the text becomes U+FFFD.
    void setText(std::string text);

    /// Active for typing.
    bool isFocused() const { return focused_; }
    /// When it last activated, ordered against the GUI's text fields (see Gui::claimTyping).
    std::uint64_t typingClaim() const { return typingClaim_; }

    /// Activates the field when the button is the left one and the field is active and enabled.
    void onPointerClick(PointerEventData& data);
    void activateInputField();
    void deactivateInputField() { focused_ = false; }

    void onDeselect(const BaseEventData& data) override;

    static void describe(TypeBuilder<InputField>& t);

private:
    std::string text_;
    bool focused_ = false;
    std::uint64_t typingClaim_ = 0;
};

}  // namespace host
