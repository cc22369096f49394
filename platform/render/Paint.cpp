/*
 * Cairo helpers for filled and outlined rounded rectangles and for stretched pictures. The fill
 * and stroke functions skip empty or fully transparent input, then let roundedRect() build the
 * path that they paint. They leave their colour and line width set on the context, while
 * drawSurface() restores what it changes.
 */
#include "platform/render/Paint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace host::render {

void roundedRect(cairo_t* cr, const Rect& r, float radius) {
    // The radius is held to half the shorter side so that opposite corners cannot overlap: a 40 by
    // 20 rectangle asked for 15 gets 10.
    const double rad = std::clamp(static_cast<double>(radius), 0.0, std::min(r.width, r.height) * 0.5);
    if (rad <= 0.0) {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        return;
    }
    constexpr double kQuarter = 1.5707963267948966;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.x + r.width - rad, r.y + rad, rad, -kQuarter, 0.0);
    cairo_arc(cr, r.x + r.width - rad, r.y + r.height - rad, rad, 0.0, kQuarter);
    cairo_arc(cr, r.x + rad, r.y + r.height - rad, rad, kQuarter, 2.0 * kQuarter);
    cairo_arc(cr, r.x + rad, r.y + rad, rad, 2.0 * kQuarter, 3.0 * kQuarter);
    cairo_close_path(cr);
}

void fillRounded(cairo_t* cr, const Rect& r, float radius, Vec4 c) {
    if (r.width <= 0.0f || r.height <= 0.0f || c.a <= 0.0f) return;
    roundedRect(cr, r, radius);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_fill(cr);
}

void strokeRounded(cairo_t* cr, const Rect& r, float radius, float lineWidth, Vec4 c) {
    if (r.width <= 0.0f || r.height <= 0.0f || c.a <= 0.0f) return;
    // Cairo centres a stroke on its path, so the path moves in by half the line. A 2 wide line on
    // a 100 wide rectangle runs from 1 to 99 and its outer edge meets 0 and 100.
    const float inset = lineWidth * 0.5f;
    roundedRect(cr, Rect{r.x + inset, r.y + inset, r.width - lineWidth, r.height - lineWidth}, radius - inset);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

void drawSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& r, float alpha) {
    if (surface == nullptr || r.width == 0.0f || r.height == 0.0f) return;
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, r.x, r.y);
    cairo_scale(cr, r.width / w, r.height / h);
    cairo_set_source_surface(cr, surface, 0.0, 0.0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    // Drawn in the picture's own pixels, since the scale above already maps w by h onto the
    // rectangle.
    cairo_rectangle(cr, 0.0, 0.0, w, h);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace host::render
