#pragma once

#include "platform/gui/GuiStyle.h"
#include "platform/math/Math.h"

namespace host::render {

/// How a piece of text is set.
struct TextLook {
    /// Pixel height of the font (under the current drawing matrix).
    float size = 14.0f;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
    bool bold = false;
    float padding = 0.0f;
    /// Keep the ink inside the rectangle.
    bool clip = false;
    /// Set smaller, down to `size * minScale`, until the text fits the rectangle: wrapped only
    /// between words (a word is never cut), or on one line. Longer languages need it.
    bool fit = false;
    float minScale = 0.55f;
};

/// How a text sets in its rectangle.
struct TextFit {
    /// The size it is drawn at.
    float size = 0.0f;
    /// Whether it fits at that size: inside the rectangle less padding, no word broken.
    bool fits = true;
    /// Its extent at that size.
    float width = 0.0f;
    float height = 0.0f;
    /// Characters that no installed font has a glyph for.
    int unknownGlyphs = 0;
};

inline bool alignedLeft(TextAnchor a) {
    return a == TextAnchor::UpperLeft || a == TextAnchor::MiddleLeft || a == TextAnchor::LowerLeft;
}
inline bool alignedRight(TextAnchor a) {
    return a == TextAnchor::UpperRight || a == TextAnchor::MiddleRight || a == TextAnchor::LowerRight;
}
inline bool alignedTop(TextAnchor a) {
    return a == TextAnchor::UpperLeft || a == TextAnchor::UpperCenter || a == TextAnchor::UpperRight;
}
inline bool alignedBottom(TextAnchor a) {
    return a == TextAnchor::LowerLeft || a == TextAnchor::LowerCenter || a == TextAnchor::LowerRight;
}

/// The largest size between `look.size * look.minScale` and `look.size` at which the text fits,
/// to within a hundredth of the full size; the smallest when none fits. `measure(size)` sets the
/// text at a size, as the backend that draws it does.
template <class Measure>
TextFit largestFittingSize(const TextLook& look, Measure&& measure) {
    float lo = look.size * look.minScale;
    float hi = look.size;
    TextFit best = measure(lo);
    if (best.fits) {
        for (int i = 0; i < 6; ++i) {
            const float mid = (lo + hi) * 0.5f;
            const TextFit m = measure(mid);
            if (m.fits) {
                lo = mid;
                best = m;
            } else {
                hi = mid;
            }
        }
    }
    return best;
}

/// Where a text block of the given extent starts in its rectangle. A wrapped block is placed
/// across the whole width (its lines align themselves); an unwrapped one by its alignment.
inline Vec2 textOrigin(const Rect& rect, const TextLook& look, bool wrapped, float textW, float textH) {
    const float innerH = rect.height - 2.0f * look.padding;
    float x = rect.x + look.padding;
    if (!wrapped) {
        if (alignedRight(look.alignment))
            x = rect.x + rect.width - look.padding - textW;
        else if (!alignedLeft(look.alignment))
            x = rect.x + (rect.width - textW) * 0.5f;
    }
    float y = rect.y + look.padding;
    if (alignedBottom(look.alignment))
        y = rect.y + look.padding + innerH - textH;
    else if (!alignedTop(look.alignment))
        y = rect.y + look.padding + (innerH - textH) * 0.5f;
    return {x, y};
}

/// Text widths as the backend that draws them sets the text: a caret goes where that
/// backend's text ends.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    /// Width in pixels of one unwrapped line.
    virtual float width(std::string_view text, float size, bool bold = false) = 0;
};

}  // namespace host::render
