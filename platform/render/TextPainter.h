#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/math/Math.h"
#include "platform/render/TextLook.h"

using cairo_t = struct _cairo;
using cairo_surface_t = struct _cairo_surface;
using PangoContext = struct _PangoContext;
using PangoFontMap = struct _PangoFontMap;
using PangoLayout = struct _PangoLayout;
using PangoFontDescription = struct _PangoFontDescription;

namespace host::render {

/// Sets text in the project's font (DejaVu Sans, found through fontconfig) with fixed font
/// options, so the same text gives the same pixels from run to run.
class TextPainter : public TextMeasure {
public:
    TextPainter();
    ~TextPainter() override;
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    /// Draws `text` (UTF-8) in the rectangle, in the coordinates of the context's matrix.
    void draw(cairo_t* cr, const Rect& rect, std::string_view text, const TextLook& look);
    float width(std::string_view text, float size, bool bold = false) override;
    /// The size `draw` sets the text at in the rectangle, and whether it fits there.
    TextFit fit(const Rect& rect, std::string_view text, const TextLook& look);
    /// Height in pixels of the text wrapped to `wrapWidth`, as draw sets it with `wrap`.
    float wrappedHeight(std::string_view text, float size, float wrapWidth, bool bold = false);

private:
    void prepare(cairo_t* cr, std::string_view text, float size, bool bold);
    TextFit measure(const Rect& rect, std::string_view text, const TextLook& look, float size);

    struct FitKey {
        std::uint64_t text;
        float width, height, size, padding;
        bool bold, wrap;
        bool operator==(const FitKey&) const = default;
    };
    struct FitKeyHash {
        std::size_t operator()(const FitKey& k) const;
    };
    // Fits found before: a steady frame lays each text out once, to draw it.
    std::unordered_map<FitKey, TextFit, FitKeyHash> fitted_;

    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    PangoFontDescription* font_ = nullptr;
    // Widths are measured on a surface of their own, so they can be asked before any picture.
    cairo_surface_t* measureSurface_ = nullptr;
    cairo_t* measureCr_ = nullptr;
};

}  // namespace host::render
