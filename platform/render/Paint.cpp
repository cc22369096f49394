#include "platform/render/Paint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace host::render {

void roundedRect(cairo_t* cr, const Rect& r, float radius) {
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
    cairo_rectangle(cr, 0.0, 0.0, w, h);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void drawCheckBox(cairo_t* cr, const Rect& box, bool on, Vec4 accent) {
    const float radius = box.width * 0.2f;
    if (on) {
        fillRounded(cr, box, radius, accent);
        cairo_save(cr);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_set_line_width(cr, std::max(1.5, box.width * 0.14));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, box.x + box.width * 0.24, box.y + box.height * 0.52);
        cairo_line_to(cr, box.x + box.width * 0.43, box.y + box.height * 0.72);
        cairo_line_to(cr, box.x + box.width * 0.77, box.y + box.height * 0.3);
        cairo_stroke(cr);
        cairo_restore(cr);
    } else {
        fillRounded(cr, box, radius, Vec4(0.10f, 0.11f, 0.14f, 0.9f));
        strokeRounded(cr, box, radius, std::max(1.0f, box.width * 0.08f), Vec4(0.75f, 0.78f, 0.84f, 1.0f));
    }
}

Vec4 scaled(Vec4 c, float f) { return Vec4(c.r * f, c.g * f, c.b * f, c.a); }

}  // namespace host::render
