#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

/// One step through UTF-8 text: the code point and the bytes it took. Malformed input (a stray
/// continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a truncated
/// sequence) gives U+FFFD with `valid` false; `length` is then the longest start of a
/// well-formed sequence (at least 1), so each such stretch turns into one replacement character.
struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
    bool valid = false;
};

/// Decodes the code point starting at `pos` (`pos` < text.size()).
Decoded decode(std::string_view text, std::size_t pos);

/// Offset of the first malformed byte, or std::string_view::npos when the text is valid UTF-8.
std::size_t firstInvalid(std::string_view text);
inline bool isValid(std::string_view text) { return firstInvalid(text) == std::string_view::npos; }

/// The text with every malformed stretch replaced by U+FFFD.
std::string sanitized(std::string_view text);

/// Appends the code point; surrogates and values above U+10FFFF are written as U+FFFD.
void append(std::string& out, char32_t codePoint);

/// Number of code points, a malformed stretch counting as one.
std::size_t length(std::string_view text);
/// Bytes taken by the first `count` code points (all of the text when it has fewer).
std::size_t prefixBytes(std::string_view text, std::size_t count);
/// Removes the last code point (a malformed trailing stretch counts as one).
void popBack(std::string& text);

/// The text for a message: valid UTF-8 as it is, each malformed byte as \xHH.
std::string escapedForMessage(std::string_view text);

/// "not valid UTF-8 (byte N)": the reason a text is refused, for messages; "" for valid text.
std::string invalidReason(std::string_view text);

}  // namespace host::utf8
