/*
 * Opens or reopens a keyboard by setting its text and handing it to the Gui, and passes typing and
 * editing keys on to the line only while the keyboard is visible.
 */
#include "platform/gui/TouchScreenKeyboard.h"

#include "platform/gui/Gui.h"
#include "platform/text/Utf8.h"

namespace host {

TouchScreenKeyboard::TouchScreenKeyboard(std::string_view text, Options options) : options_(options) { setText(text); }

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::open(Gui& gui, std::string_view text, Options options) {
    if (!gui.touchScreenKeyboardSupported()) return nullptr;
    auto keyboard = std::make_shared<TouchScreenKeyboard>(text, options);
    gui.setKeyboard(keyboard);
    return keyboard;
}

bool TouchScreenKeyboard::reopen(Gui& gui, const std::shared_ptr<TouchScreenKeyboard>& keyboard,
                                 std::string_view text) {
    if (!gui.touchScreenKeyboardSupported()) return false;
    keyboard->setText(text);
    keyboard->status_ = Status::Visible;
    // Drops a press left from the last showing, so no key starts out held.
    keyboard->release();
    gui.setKeyboard(keyboard);
    return true;
}

bool TouchScreenKeyboard::type(std::string_view text) {
    if (!active()) return false;
    return line_.insert(text, options_.multiline);
}

bool TouchScreenKeyboard::edit(KeyCode key) { return active() && line_.edit(key); }

void TouchScreenKeyboard::setText(std::string_view text) {
    line_.setText("");
    // Sanitized first because insert refuses malformed text whole, which would leave the line
    // empty.
    line_.insert(utf8::sanitized(text), options_.multiline);
}

}  // namespace host
