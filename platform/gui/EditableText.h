#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/input/KeyCode.h"

namespace host {

/// One line of text the player edits, with a caret between code points: what a text input
/// field and the on-screen keyboard hold. The text is always valid UTF-8.
class EditableText {
public:
    const std::string& text() const { return text_; }
    /// Byte offset of the caret, on a code point boundary.
    std::size_t caret() const { return caret_; }

    /// Replaces the text (malformed UTF-8 becomes U+FFFD); the caret goes to its end.
    void setText(std::string_view text);
    /// Inserts at the caret and moves the caret after it. Control characters are dropped, line
    /// breaks too unless `multiline`. False, nothing inserted, for text that is not valid UTF-8.
    bool insert(std::string_view text, bool multiline = false);
    /// Backspace, Delete, Left, Right, Home and End edit or move; false for any other key.
    bool edit(KeyCode key);
    /// True for the keys `edit` takes.
    static bool isEditingKey(KeyCode key);

private:
    std::size_t previousBoundary(std::size_t pos) const;
    std::size_t nextBoundary(std::size_t pos) const;

    std::string text_;
    std::size_t caret_ = 0;
};

}  // namespace host
