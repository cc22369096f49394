#pragma once

#include "platform/math/Math.h"

using cairo_t = struct _cairo;
using cairo_surface_t = struct _cairo_surface;

namespace host::render {

/// Small drawing steps shared by the painters.
void roundedRect(cairo_t* cr, const Rect& r, float radius);
void fillRounded(cairo_t* cr, const Rect& r, float radius, Vec4 color);
void strokeRounded(cairo_t* cr, const Rect& r, float radius, float lineWidth, Vec4 color);
/// The surface stretched into the rectangle, edges clamped so they do not fade.
void drawSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& r, float alpha = 1.0f);

}  // namespace host::render
