/*
 * Lays out text with Pango and paints it through cairo. Measuring and drawing share one layout,
 * context and font description, so prepare must run first in each use, and the caller then sets
 * wrap width and mode itself, since those persist from the use before. Measurements go through a
 * private surface, while draw works on the caller's context. When a look asks for fitting, draw
 * first takes its size from fit, which remembers earlier results.
 */
#include "platform/render/TextPainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <functional>
#include <limits>

namespace host::render {

namespace {
constexpr const char* kFontFamily = "DejaVu Sans";

// Pango counts 1024 units to a pixel, so 14.5 pixels become 14848. The negated test sends NaN to 0
// along with zero and negative values, and the cap keeps the cast to int from overflowing.
int pangoUnits(float pixels) {
    const double v = std::round(static_cast<double>(pixels) * PANGO_SCALE);
    if (!(v > 0.0)) return 0;
    constexpr int kLargest = std::numeric_limits<int>::max() / 2;
    return v > kLargest ? kLargest : static_cast<int>(v);
}
}  // namespace

TextPainter::TextPainter() {
    // A font map of our own, not the process-wide one, with hinting off: glyph shapes and
    // advances then do not depend on the drawing matrix or on desktop settings.
    fontMap_ = pango_cairo_font_map_new();
    context_ = pango_font_map_create_context(fontMap_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    // Keeps fractional glyph positions, which would otherwise snap to whole units and make widths
    // jump as the size changes.
    pango_context_set_round_glyph_positions(context_, FALSE);
    layout_ = pango_layout_new(context_);
    font_ = pango_font_description_new();
    pango_font_description_set_family(font_, kFontFamily);
    // One pixel is enough: only extents are read through this surface, nothing is painted on it.
    measureSurface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    measureCr_ = cairo_create(measureSurface_);
}

TextPainter::~TextPainter() {
    cairo_destroy(measureCr_);
    cairo_surface_destroy(measureSurface_);
    pango_font_description_free(font_);
    g_object_unref(layout_);
    g_object_unref(context_);
    g_object_unref(fontMap_);
}

// Loads text and font into the shared layout for the matrix of `cr`. Width, wrap mode and
// alignment are left as the previous use set them.
void TextPainter::prepare(cairo_t* cr, std::string_view text, float size, bool bold) {
    pango_cairo_update_context(cr, context_);
    pango_font_description_set_weight(font_, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in drawing units rather than points, so screen resolution does not
    // enter. The floor of 1 covers sizes that round to zero.
    pango_font_description_set_absolute_size(font_, std::max(1, pangoUnits(size)));
    pango_layout_set_font_description(layout_, font_);
    // The length is passed because a string_view need not end in a null byte.
    pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    // Makes the layout drop lines computed under the context's earlier matrix.
    pango_layout_context_changed(layout_);
}

float TextPainter::width(std::string_view text, float size, bool bold) {
    if (text.empty()) return 0.0f;
    prepare(measureCr_, text, size, bold);
    // -1 turns wrapping off, undoing a width left by an earlier wrapped text.
    pango_layout_set_width(layout_, -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    return static_cast<float>(logical.width) / PANGO_SCALE;
}

float TextPainter::wrappedHeight(std::string_view text, float size, float wrapWidth, bool bold) {
    if (text.empty()) return 0.0f;
    prepare(measureCr_, text, size, bold);
    pango_layout_set_width(layout_, wrapWidth > 0.0f ? pangoUnits(wrapWidth) : -1);
    // Breaks inside words when needed, as draw does for a wrapped look without `fit`.
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    return static_cast<float>(logical.height) / PANGO_SCALE;
}

std::size_t TextPainter::FitKeyHash::operator()(const FitKey& k) const {
    std::size_t h = std::hash<std::uint64_t>{}(k.text);
    for (float f : {k.width, k.height, k.size, k.padding}) h = h * 1000003u ^ std::hash<float>{}(f);
    return h * 31u + (k.bold ? 2u : 0u) + (k.wrap ? 1u : 0u);
}

TextFit TextPainter::measure(const Rect& rect, std::string_view text, const TextLook& look, float size) {
    TextFit f;
    f.size = size;
    prepare(measureCr_, text, size, look.bold);
    // With a width of 100 and padding of 4, the inner width is 92: a text 92.4 wide still fits,
    // one 92.6 wide does not.
    const float innerW = rect.width - 2.0f * look.padding;
    const float innerH = rect.height - 2.0f * look.padding;
    if (look.wrap && innerW > 0.0f) {
        pango_layout_set_width(layout_, pangoUnits(innerW));
        // Only between words: a word too long for the line sticks out, and so does not fit.
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD);
    } else {
        pango_layout_set_width(layout_, -1);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    f.width = static_cast<float>(logical.width) / PANGO_SCALE;
    f.height = static_cast<float>(logical.height) / PANGO_SCALE;
    // Half a pixel of slack: the extents are fractional.
    f.fits = f.width <= innerW + 0.5f && f.height <= innerH + 0.5f;
    f.unknownGlyphs = pango_layout_get_unknown_glyphs_count(layout_);
    return f;
}

// Tries the full size first and searches smaller ones only if that fails. For size 20 and minScale
// 0.55 the search spans 11 to 20, and six halvings narrow it to about 0.14. Empty text or a size
// that is not positive counts as fitting with no extent.
TextFit TextPainter::fit(const Rect& rect, std::string_view text, const TextLook& look) {
    if (text.empty() || !(look.size > 0.0f)) return TextFit{look.size, true, 0.0f, 0.0f, 0};
    if (!look.fit) return measure(rect, text, look, look.size);
    // The rectangle's position is left out, since moving a box does not change what fits in it.
    const FitKey key{
        std::hash<std::string_view>{}(text), rect.width, rect.height, look.size, look.padding, look.bold, look.wrap};
    if (const auto it = fitted_.find(key); it != fitted_.end()) return it->second;
    TextFit found = measure(rect, text, look, look.size);
    if (!found.fits) found = largestFittingSize(look, [&](float size) { return measure(rect, text, look, size); });
    // Bounds the memory by dropping all results at once; the new one is added afterwards and so
    // survives.
    if (fitted_.size() > 1024) fitted_.clear();
    fitted_.emplace(key, found);
    return found;
}

void TextPainter::draw(cairo_t* cr, const Rect& rect, std::string_view text, const TextLook& look) {
    if (text.empty() || !(look.size > 0.0f) || look.color.a <= 0.0f) return;
    // Starting with `fits` false lets a wrapped look without `fit` break inside words below.
    TextFit fitted{look.size, false, 0.0f, 0.0f, 0};
    if (look.fit) fitted = fit(rect, text, look);
    // Must follow fit, which may leave the layout holding another size.
    prepare(cr, text, fitted.size, look.bold);
    const float innerW = rect.width - 2.0f * look.padding;
    if (look.wrap && innerW > 0.0f) {
        pango_layout_set_width(layout_, pangoUnits(innerW));
        // Between words where the text fits so; a text too long for its box breaks inside words
        // rather than running out of it.
        pango_layout_set_wrap(layout_, fitted.fits ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);
        // Pango aligns lines within the layout width, so this matters only when wrapping; an
        // unwrapped block is shifted by textOrigin instead.
        pango_layout_set_alignment(layout_, alignedLeft(look.alignment)    ? PANGO_ALIGN_LEFT
                                            : alignedRight(look.alignment) ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_CENTER);
    } else {
        pango_layout_set_width(layout_, -1);
        pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    const float textW = static_cast<float>(logical.width) / PANGO_SCALE;
    const float textH = static_cast<float>(logical.height) / PANGO_SCALE;

    const Vec2 origin = textOrigin(rect, look, look.wrap && innerW > 0.0f, textW, textH);
    const float x = origin.x;
    const float y = origin.y;

    // The save and restore pair confines the clip and the colour to this text.
    cairo_save(cr);
    if (look.clip) {
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
        cairo_clip(cr);
    }
    cairo_set_source_rgba(cr, look.color.r, look.color.g, look.color.b, look.color.a);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout_);
    cairo_restore(cr);
}

}  // namespace host::render
