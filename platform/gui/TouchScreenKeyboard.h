#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace host {

class Gui;

enum class TouchScreenKeyboardType {
    Default,
    AsciiCapable,
    NumbersAndPunctuation,
    Url,
    NumberPad,
    PhonePad,
    EmailAddress
};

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

    /// Opens a keyboard with the text and makes it the Gui's current one (closing any other);
    /// nullptr on a device without an on-screen keyboard. The caller holds it: a keyboard that
    /// nobody holds any more is gone, since nothing can read it.
    static std::shared_ptr<TouchScreenKeyboard> open(Gui& gui, std::string_view text, Options options);
    static std::shared_ptr<TouchScreenKeyboard> open(Gui& gui, std::string_view text) {
        return open(gui, text, Options{});
    }

    const std::string& text() const { return text_; }
    /// True once the player has finished entering.
    bool done() const { return status_ == Status::Done; }
    /// Shown and taking input.
    bool active() const { return status_ == Status::Visible; }
    /// Put away without the player finishing: its owner stopped reading it, or typing went elsewhere.
    bool closed() const { return status_ == Status::Closed; }
    const Options& options() const { return options_; }

    // Scripted player input; ignored unless active.
    /// Appends the text; line breaks are dropped unless the keyboard is multi-line, other control
    /// characters always. Text that is not valid UTF-8 is refused whole: false, nothing typed.
    bool type(std::string_view text);
    /// Removes the last character.
    void backspace();
    /// Malformed UTF-8 in the text becomes U+FFFD.
    void setText(std::string_view text);
    /// The player presses the keyboard's done key.
    void finish() {
        if (active()) status_ = Status::Done;
    }
    /// Hides an open keyboard; its text stays readable.
    void close() {
        if (active()) status_ = Status::Closed;
    }

private:
    enum class Status { Visible, Done, Closed };

    std::string text_;
    Options options_;
    Status status_ = Status::Visible;
};

}  // namespace host
