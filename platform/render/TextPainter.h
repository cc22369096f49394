#pragma once

#include <string_view>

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
    /// Height in pixels of the text wrapped to `wrapWidth`, as draw sets it with `wrap`.
    float wrappedHeight(cairo_t* cr, std::string_view text, float size, float wrapWidth, bool bold = false);

private:
    void prepare(cairo_t* cr, std::string_view text, float size, bool bold);

    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    PangoFontDescription* font_ = nullptr;
};

}  // namespace host::render
