#include "platform/gui/TouchScreenKeyboard.h"

#include "platform/gui/Gui.h"

namespace host {

TouchScreenKeyboard::TouchScreenKeyboard(std::string_view text, Options options) : options_(options) { setText(text); }

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::open(Gui& gui, std::string_view text, Options options) {
    if (!gui.touchScreenKeyboardSupported()) return nullptr;
    auto keyboard = std::make_shared<TouchScreenKeyboard>(text, options);
    gui.setKeyboard(keyboard);
    return keyboard;
}

void TouchScreenKeyboard::type(std::string_view utf8) {
    if (done_) return;
    for (char c : utf8) {
        if ((c == '\n' || c == '\r') && !options_.multiline) continue;
        text_.push_back(c);
    }
}

void TouchScreenKeyboard::backspace() {
    if (done_) return;
    while (!text_.empty()) {
        const auto c = static_cast<unsigned char>(text_.back());
        text_.pop_back();
        if ((c & 0xC0u) != 0x80u) return;
    }
}

void TouchScreenKeyboard::setText(std::string_view text) {
    text_.clear();
    const bool wasDone = done_;
    done_ = false;
    type(text);
    done_ = wasDone;
}

}  // namespace host
