#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/TextLook.h"

namespace host::render {

class GlyphAtlas;

/// One glyph's quad in the text's own units and its place in the atlas (0 to 1).
struct GlyphQuad {
    Rect rect;
    Vec2 uv0, uv1;
};

/// Sets text from the glyph atlas as the cairo backend sets it with pango: the same line
/// height, line breaks at spaces (inside a word when it alone is too wide), alignment and
/// padding, so both backends put text in the same boxes.
class AtlasText : public TextMeasure {
public:
    explicit AtlasText(const GlyphAtlas& atlas);

    float width(std::string_view text, float size, bool bold = false) override;
    /// The size `layout` sets the text at in the rectangle, and whether it fits there: as the
    /// cairo backend fits it, by the atlas's own metrics.
    TextFit fit(const Rect& rect, std::string_view text, const TextLook& look);
    /// Appends the quads of `text` set in `rect`.
    void layout(const Rect& rect, std::string_view text, const TextLook& look, std::vector<GlyphQuad>& out);

private:
    struct Line {
        std::size_t begin = 0, end = 0;
        float width = 0.0f;
    };
    /// Breaks the text into lines no wider than `wrapWidth` (none when it is not positive); a
    /// word too wide for a line breaks inside only when `breakWords` is set.
    void breakLines(std::string_view text, float size, bool bold, float wrapWidth, bool breakWords = true);
    TextFit measure(const Rect& rect, std::string_view text, const TextLook& look, float size);
    float advance(std::uint32_t cp, std::uint32_t next, float size, bool bold) const;

    const GlyphAtlas& atlas_;
    std::vector<Line> lines_;
};

/// The next code point of UTF-8 text from `at`, which moves past it; U+FFFD for a bad byte.
std::uint32_t nextCodepoint(std::string_view text, std::size_t& at);

}  // namespace host::render
