#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/gui/GuiStyle.h"
#include "platform/math/Math.h"

using cairo_t = struct _cairo;
using PangoContext = struct _PangoContext;
using PangoFontMap = struct _PangoFontMap;
using PangoLayout = struct _PangoLayout;
using PangoFontDescription = struct _PangoFontDescription;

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
    /// between words (a word is never cut), or on one line.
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
    /// Characters without a glyph in the fonts.
    int unknownGlyphs = 0;
};

/// Sets text in the project's font (DejaVu Sans, found through fontconfig) with fixed font
/// options, so the same text gives the same pixels from run to run.
class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    /// Draws `text` (UTF-8) in the rectangle, in the coordinates of the context's matrix.
    void draw(cairo_t* cr, const Rect& rect, std::string_view text, const TextLook& look);
    /// Width in pixels of one unwrapped line.
    float width(cairo_t* cr, std::string_view text, float size, bool bold = false);
    /// The size `draw` sets the text at in the rectangle, and whether it fits there.
    TextFit fit(cairo_t* cr, const Rect& rect, std::string_view text, const TextLook& look);

private:
    void prepare(cairo_t* cr, std::string_view text, float size, bool bold);
    /// Lays the prepared text out in the inner width; its extent.
    void extent(const TextLook& look, float innerW, float& w, float& h, bool wordsOnly);
    TextFit measure(cairo_t* cr, const Rect& rect, std::string_view text, const TextLook& look, float size);

    struct FitKey {
        std::uint64_t text;
        float width, height, size;
        bool bold, wrap;
        bool operator==(const FitKey&) const = default;
    };
    struct FitKeyHash {
        std::size_t operator()(const FitKey& k) const;
    };
    // Fitted sizes of texts drawn before: a steady frame lays each text out once, not once per try.
    std::unordered_map<FitKey, float, FitKeyHash> fitted_;

    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    PangoFontDescription* font_ = nullptr;
};

}  // namespace host::render
