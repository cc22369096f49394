#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/math/Math.h"

namespace host {

/// One key of the on-screen keyboard as drawn.
struct KeyboardKey {
    enum class Action { Character, Backspace, Done };
    Action action = Action::Character;
    /// What the key types (Character keys), as UTF-8.
    std::string_view character;
    /// The text on the key cap.
    std::string_view label;
    /// Screen rectangle in pixels, origin top-left.
    Rect rect;
};

/// Where the on-screen keyboard draws its panel, its line of text and its keys on a screen of
/// the given size: the drawing, the taps and the state snapshot all read it from here.
class KeyboardLayout {
public:
    KeyboardLayout(float width, float height);

    /// The whole panel across the bottom of the screen; it takes every tap inside it.
    const Rect& panel() const { return panel_; }
    /// The line with the text typed so far.
    const Rect& line() const { return line_; }
    /// Pixels of the panel's grid: key text and corners scale with it.
    float unit() const { return unit_; }
    std::span<const KeyboardKey> keys() const { return {keys_.data(), count_}; }
    /// The index of the key under the point, or -1.
    int keyAt(Vec2 point) const;

private:
    void add(KeyboardKey::Action action, std::string_view character, std::string_view label, Rect rect);

    static constexpr std::size_t kMaxKeys = 40;
    Rect panel_;
    Rect line_;
    float unit_ = 0.0f;
    std::array<KeyboardKey, kMaxKeys> keys_{};
    std::size_t count_ = 0;
};

}  // namespace host
