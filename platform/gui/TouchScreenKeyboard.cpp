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

bool TouchScreenKeyboard::type(std::string_view text) {
    if (!active() || !utf8::isValid(text)) return false;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c == '\n' && options_.multiline) || (byte >= 0x20u && byte != 0x7Fu)) text_.push_back(c);
    }
    return true;
}

void TouchScreenKeyboard::backspace() {
    if (active()) utf8::popBack(text_);
}

void TouchScreenKeyboard::setText(std::string_view text) {
    text_.clear();
    const Status was = status_;
    status_ = Status::Visible;
    type(utf8::sanitized(text));
    status_ = was;
}

}  // namespace host
