#pragma once

#include <charconv>
#include <system_error>

// Floating-point text the way <charconv> writes and reads it: shortest round-trip digits, no
// locale. Standard libraries without floating-point charconv (libc++ 13) get the portable
// version below; it is compiled everywhere so that it can be checked against the standard one.

namespace host {

namespace portable {

/// Shortest text that reads back as `v`, in fixed or scientific notation, whichever is shorter
/// (fixed on a tie): std::to_chars(first, last, v).
std::to_chars_result toChars(char* first, char* last, float v);
std::to_chars_result toChars(char* first, char* last, double v);
/// Shortest text in fixed notation: std::to_chars(first, last, v, std::chars_format::fixed).
std::to_chars_result toCharsFixed(char* first, char* last, float v);
std::to_chars_result toCharsFixed(char* first, char* last, double v);
/// Exactly `precision` decimals, correctly rounded: std::to_chars(..., chars_format::fixed, p).
std::to_chars_result toCharsFixed(char* first, char* last, double v, int precision);
/// std::from_chars(first, last, out) in the general format: no white space, no '+', no hex.
std::from_chars_result fromChars(const char* first, const char* last, float& out);
std::from_chars_result fromChars(const char* first, const char* last, double& out);

}  // namespace portable

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

inline std::to_chars_result toChars(char* first, char* last, float v) { return std::to_chars(first, last, v); }
inline std::to_chars_result toChars(char* first, char* last, double v) { return std::to_chars(first, last, v); }
inline std::to_chars_result toCharsFixed(char* first, char* last, float v) {
    return std::to_chars(first, last, v, std::chars_format::fixed);
}
inline std::to_chars_result toCharsFixed(char* first, char* last, double v) {
    return std::to_chars(first, last, v, std::chars_format::fixed);
}
inline std::to_chars_result toCharsFixed(char* first, char* last, double v, int precision) {
    return std::to_chars(first, last, v, std::chars_format::fixed, precision);
}
inline std::from_chars_result fromChars(const char* first, const char* last, float& out) {
    return std::from_chars(first, last, out);
}
inline std::from_chars_result fromChars(const char* first, const char* last, double& out) {
    return std::from_chars(first, last, out);
}

#else

using portable::fromChars;
using portable::toChars;
using portable::toCharsFixed;

#endif

}  // namespace host
