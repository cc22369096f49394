/*
 * Edits a string by byte offset under two rules: the text is valid UTF-8 and the caret sits on a
 * code point boundary. Incoming text is validated before it is stored, and key edits move or erase
 * only between the offsets found by the two boundary searches.
 */
#include "platform/gui/EditableText.h"

#include "platform/text/Utf8.h"

namespace host {

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }
}  // namespace

void EditableText::setText(std::string_view text) {
    // Assigned in place: a line edited again and again keeps its storage.
    if (utf8::isValid(text)) {
        text_.assign(text);
    } else {
        text_ = utf8::sanitized(text);
    }
    caret_ = text_.size();
}

bool EditableText::insert(std::string_view text, bool multiline) {
    // The whole text is checked before the loop changes anything, so a rejected insert leaves text
    // and caret as they were.
    if (!utf8::isValid(text)) return false;
    std::size_t at = caret_;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Dropping single bytes cannot split a character, since every byte of a multibyte sequence
        // is 0x80 or higher. "a\tb" inserted at 0 keeps two bytes and ends with the caret at 2.
        if ((c == '\n' && multiline) || (byte >= 0x20u && byte != 0x7Fu)) text_.insert(at++, 1, c);
    }
    caret_ = at;
    return true;
}

bool EditableText::isEditingKey(KeyCode key) {
    switch (key) {
        case KeyCode::Backspace:
        case KeyCode::Delete:
        case KeyCode::LeftArrow:
        case KeyCode::RightArrow:
        case KeyCode::Home:
        case KeyCode::End: return true;
        default: return false;
    }
}

// The text is valid UTF-8, so a boundary is any byte that is not a continuation byte.
std::size_t EditableText::previousBoundary(std::size_t pos) const {
    if (pos == 0) return 0;
    // For the bytes C3 A9 and pos 2 this gives 1, a continuation byte, so the loop goes on to 0.
    --pos;
    while (pos > 0 && isContinuation(text_[pos])) --pos;
    return pos;
}

std::size_t EditableText::nextBoundary(std::size_t pos) const {
    if (pos >= text_.size()) return text_.size();
    ++pos;
    while (pos < text_.size() && isContinuation(text_[pos])) ++pos;
    return pos;
}

bool EditableText::edit(KeyCode key) {
    switch (key) {
        case KeyCode::Backspace: {
            // At offset 0 the range is empty: nothing is erased, yet the key still counts as
            // taken.
            const std::size_t from = previousBoundary(caret_);
            text_.erase(from, caret_ - from);
            caret_ = from;
            return true;
        }
        case KeyCode::Delete: text_.erase(caret_, nextBoundary(caret_) - caret_); return true;
        case KeyCode::LeftArrow: caret_ = previousBoundary(caret_); return true;
        case KeyCode::RightArrow: caret_ = nextBoundary(caret_); return true;
        case KeyCode::Home: caret_ = 0; return true;
        case KeyCode::End: caret_ = text_.size(); return true;
        default: return false;
    }
}

}  // namespace host
