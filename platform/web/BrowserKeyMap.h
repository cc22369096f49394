#pragma once

#include <optional>
#include <string_view>

#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace host::web {

/// The page's keys in the game's terms, by the DOM's physical key names (`KeyboardEvent.code`:
/// "KeyA", "Digit1", "ArrowUp", ...), as the desktop window maps its keys: Tab, Return, Escape,
/// Backspace, Space, Delete, Home, End, the arrows, letters and digits; and the Horizontal and
/// Vertical axes from the held arrows and W A S D.
class BrowserKeyMap {
public:
    /// The key a DOM key code sends; none for the others.
    static std::optional<KeyCode> keyOf(std::string_view code);

    /// Notes a key going down or up; false for a key that moves no axis.
    bool setHeld(std::string_view code, bool down);
    /// Lets go of every key: the page lost the focus and will not see their releases.
    void releaseAll() { held_ = 0; }
    /// Each axis -1, 0 or 1.
    Vec2 axes() const;

private:
    unsigned held_ = 0;  // one bit per axis key
};

}  // namespace host::web
