#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace host {

class Gui;

enum class TouchScreenKeyboardType { Default, AsciiCapable, NumbersAndPunctuation, Url, NumberPad, PhonePad, EmailAddress };

/// The device's on-screen keyboard. On this host the player's typing is scripted: tests and
/// input scripts call `type` and `finish`.
class TouchScreenKeyboard {
public:
    struct Options {
        TouchScreenKeyboardType type = TouchScreenKeyboardType::Default;
        bool autocorrection = false;
        bool multiline = false;
        bool secure = false;
    };

    TouchScreenKeyboard(std::string_view text, Options options);

    /// Opens a keyboard with the text and makes it the Gui's current one (replacing any other);
    /// nullptr on a device without an on-screen keyboard.
    static std::shared_ptr<TouchScreenKeyboard> open(Gui& gui, std::string_view text, Options options);
    static std::shared_ptr<TouchScreenKeyboard> open(Gui& gui, std::string_view text) { return open(gui, text, Options{}); }

    const std::string& text() const { return text_; }
    /// True once the player has finished entering.
    bool done() const { return done_; }
    /// Shown and taking input.
    bool active() const { return !done_; }
    const Options& options() const { return options_; }

    // Scripted player input; ignored once done.
    /// Appends the text; line breaks are dropped unless the keyboard is multi-line.
    void type(std::string_view utf8);
    /// Removes the last character.
    void backspace();
    void setText(std::string_view text);
    /// The player presses the keyboard's done key.
    void finish() { done_ = true; }

private:
    std::string text_;
    Options options_;
    bool done_ = false;
};

}  // namespace host
