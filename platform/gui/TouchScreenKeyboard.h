#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/EditableText.h"
#include "platform/input/KeyCode.h"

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

/// The device's on-screen keyboard: a panel of keys across the bottom of the screen (see
/// KeyboardLayout), tapped by the player, or typed on from a script or a real keyboard. Its line
/// has a caret that the editing keys move.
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
    /// Opens `keyboard` again with the text, as `open` does, reusing it (a field that comes back
    /// to the typing allocates nothing); false on a device without an on-screen keyboard.
    static bool reopen(Gui& gui, const std::shared_ptr<TouchScreenKeyboard>& keyboard, std::string_view text);

    const std::string& text() const { return line_.text(); }
    /// Byte offset of the caret in the text.
    std::size_t caret() const { return line_.caret(); }
    /// The text with its caret.
    const EditableText& line() const { return line_; }
    /// True once the player has finished entering.
    bool done() const { return status_ == Status::Done; }
    /// Shown and taking input.
    bool active() const { return status_ == Status::Visible; }
    /// Put away without the player finishing: its owner stopped reading it, or typing went elsewhere.
    bool closed() const { return status_ == Status::Closed; }
    const Options& options() const { return options_; }

    // Scripted player input; ignored unless active.
    /// Inserts the text at the caret; line breaks are dropped unless the keyboard is multi-line,
    /// other control characters always. Text that is not valid UTF-8 is refused whole: false,
    /// nothing typed.
    bool type(std::string_view text);
    /// Removes the character before the caret.
    void backspace() { edit(KeyCode::Backspace); }
    /// Backspace, Delete, Left, Right, Home and End; false for the other keys.
    bool edit(KeyCode key);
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

    // The player's pointer on the keyboard's panel (see KeyboardLayout).
    /// A press on the panel, over the key of that index (-1: between keys).
    void hold(int key) {
        holding_ = true;
        heldKey_ = key;
    }
    /// Whether the pointer went down on the panel and has not come up yet.
    bool holding() const { return holding_; }
    /// The key the press holds, or -1.
    int heldKey() const { return holding_ ? heldKey_ : -1; }
    /// Ends the press; returns the key it held, or -1.
    int release() {
        const int key = heldKey();
        holding_ = false;
        heldKey_ = -1;
        return key;
    }

private:
    enum class Status { Visible, Done, Closed };

    EditableText line_;
    bool holding_ = false;
    int heldKey_ = -1;
    Options options_;
    Status status_ = Status::Visible;
};

}  // namespace host
