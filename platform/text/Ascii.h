#pragma once

#include <string>
#include <string_view>

namespace host {

// ASCII only, whatever the C locale says: codes, keys and names in files are ASCII by definition.

inline bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline char toAsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char toAsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string toAsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toAsciiUpper(c);
    return out;
}

}  // namespace host
