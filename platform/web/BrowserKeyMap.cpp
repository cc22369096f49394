/*
 * Translates the browser's key codes, which name a key by its place on the keyboard and not by the
 * character it types, into engine keys and two direction axes. keyOf() is a lookup without state.
 * setHeld() records the axis keys as bits of held_, and axes() works out the direction from them
 * at each call.
 */
#include "platform/web/BrowserKeyMap.h"

#include <array>
#include <cstddef>

namespace host::web {

namespace {

struct Named {
    std::string_view code;
    KeyCode key;
};

constexpr std::array kNamed{
    Named{"Tab", KeyCode::Tab},
    Named{"Enter", KeyCode::Return},
    Named{"NumpadEnter", KeyCode::Return},
    Named{"Escape", KeyCode::Escape},
    Named{"Backspace", KeyCode::Backspace},
    Named{"Space", KeyCode::Space},
    Named{"Delete", KeyCode::Delete},
    Named{"Home", KeyCode::Home},
    Named{"End", KeyCode::End},
    Named{"ArrowUp", KeyCode::UpArrow},
    Named{"ArrowDown", KeyCode::DownArrow},
    Named{"ArrowLeft", KeyCode::LeftArrow},
    Named{"ArrowRight", KeyCode::RightArrow},
};

// Bits of the held axis keys: left, right, down, up, each by arrow or letter.
constexpr std::array<std::string_view, 8> kAxisKeys{"ArrowLeft", "KeyA", "ArrowRight", "KeyD",
                                                    "ArrowDown", "KeyS", "ArrowUp",    "KeyW"};

// The index in kAxisKeys is the bit number, so each direction owns two neighbouring bits; axes()
// depends on that order.
int axisBit(std::string_view code) {
    for (std::size_t i = 0; i < kAxisKeys.size(); ++i) {
        if (kAxisKeys[i] == code) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::optional<KeyCode> BrowserKeyMap::keyOf(std::string_view code) {
    for (const Named& n : kNamed) {
        if (n.code == code) return n.key;
    }
    // "KeyA".."KeyZ" and "Digit0".."Digit9": the engine numbers them by lower-case ASCII.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<KeyCode>(code[3] - 'A' + 'a');
    // A digit keeps its character value, so "Digit7" gives 55, while "KeyA" above gives 97.
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<KeyCode>(code[5]);
    return std::nullopt;
}

bool BrowserKeyMap::setHeld(std::string_view code, bool down) {
    const int bit = axisBit(code);
    if (bit < 0) return false;
    if (down) {
        held_ |= 1u << bit;
    } else {
        held_ &= ~(1u << bit);
    }
    return true;
}

Vec2 BrowserKeyMap::axes() const {
    // The mask covers both keys of a direction, so letting go of one while the other is held
    // changes nothing. With only ArrowLeft and KeyD down, held_ is 1 + 8 = 9, both sides count and
    // x is 0.
    const auto pair = [this](int first) { return (held_ & (3u << first)) != 0; };
    const auto axis = [](bool negative, bool positive) { return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f); };
    return {axis(pair(0), pair(2)), axis(pair(4), pair(6))};
}

}  // namespace host::web
