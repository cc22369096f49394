#include "platform/gui/KeyboardLayout.h"

#include <algorithm>

namespace host {

namespace {
// One string per key: the cap and what it types are the same.
constexpr std::string_view kRows[4] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
}  // namespace

KeyboardLayout::KeyboardLayout(float width, float height) {
    const float w = std::max(width, 1.0f);
    const float h = std::max(height, 1.0f);
    // Five rows of keys below the line: keys of about a finger's width on a phone held either way.
    const float panelH = std::min(h * 0.5f, w * 0.62f);
    unit_ = panelH / 6.0f;
    panel_ = Rect{0.0f, h - panelH, w, panelH};
    const float pad = unit_ * 0.25f;
    line_ = Rect{pad, panel_.y + pad, w - 2.0f * pad, unit_ * 0.9f};

    const float rowsTop = line_.y + line_.height + pad;
    const float keyH = (panel_.y + panelH - pad - rowsTop) / 5.0f;
    const float keyW = (w - 2.0f * pad) / 10.0f;
    const float gap = std::min(4.0f, keyW * 0.1f);
    auto cell = [&](float x, int row, float cells) {
        return Rect{x + gap * 0.5f, rowsTop + keyH * static_cast<float>(row) + gap * 0.5f, keyW * cells - gap,
                    keyH - gap};
    };
    for (int row = 0; row < 4; ++row) {
        const std::string_view keys = kRows[row];
        const float x0 = (w - keyW * static_cast<float>(keys.size())) * 0.5f;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::string_view one = keys.substr(k, 1);
            add(KeyboardKey::Action::Character, one, one, cell(x0 + keyW * static_cast<float>(k), row, 1.0f));
        }
    }
    // Backspace at the right end of the last letter row, as on a phone.
    add(KeyboardKey::Action::Backspace, {}, "\u232B", cell(pad + keyW * 8.5f, 3, 1.5f));
    add(KeyboardKey::Action::Character, " ", "space", cell(pad + keyW * 2.0f, 4, 5.5f));
    add(KeyboardKey::Action::Done, {}, "Done", cell(pad + keyW * 8.0f, 4, 2.0f));
}

void KeyboardLayout::add(KeyboardKey::Action action, std::string_view character, std::string_view label, Rect rect) {
    if (count_ < kMaxKeys) keys_[count_++] = KeyboardKey{action, character, label, rect};
}

int KeyboardLayout::keyAt(Vec2 point) const {
    for (std::size_t i = 0; i < count_; ++i) {
        if (keys_[i].rect.contains(point)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace host
