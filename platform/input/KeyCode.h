#pragma once

#include <optional>
#include <string_view>

namespace host {

/// Keys in the engine's numbering (ASCII for printable keys).
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha9 = 57,
    A = 97,
    Z = 122,
    Delete = 127,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Home = 278,
    End = 279,
};

/// "Tab", "Return", "Escape", "Space", "Backspace", "Delete", "Up"/"Down"/"Left"/"Right", "Home", "End",
/// a single letter or digit.
std::optional<KeyCode> keyCodeFromName(std::string_view name);

}  // namespace host
