/*
 * Draws a frame into one ARGB32 image: draw clears it to opaque black, drawScene puts down the 3D
 * view, and drawStep paints the layer steps over it in order. While the view key matches, the 3D
 * view comes from a copy kept in a second surface. That copy is taken from the whole picture, so
 * it has to be made after the solids and before the first layer step. The cairo objects are
 * dropped together by release, which runs on a size change, after a drawing error and at
 * destruction.
 */
#include "platform/render/CairoBackend.h"

#include <cairo.h>

#include "platform/render/FrameDrawData.h"
#include "platform/render/Paint.h"
#include "platform/render/SceneView.h"
#include "platform/render/TextPainter.h"
#include "platform/render/TextureCache.h"

namespace host::render {

CairoBackend::CairoBackend()
    : text_(std::make_unique<TextPainter>()),
      textures_(std::make_unique<TextureCache>()),
      scene_(std::make_unique<SceneView>()) {}

CairoBackend::~CairoBackend() { release(); }

// Leaves the object as newly made, so a second call does nothing and the next draw builds a new
// surface.
void CairoBackend::release() {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    if (fromCache_ != nullptr) cairo_pattern_destroy(fromCache_);
    if (fromPicture_ != nullptr) cairo_pattern_destroy(fromPicture_);
    if (sceneCacheCr_ != nullptr) cairo_destroy(sceneCacheCr_);
    if (sceneCache_ != nullptr) cairo_surface_destroy(sceneCache_);
    cr_ = nullptr;
    surface_ = nullptr;
    sceneCache_ = nullptr;
    sceneCacheCr_ = nullptr;
    fromCache_ = fromPicture_ = nullptr;
    // The key must go with the copy: a match after this would make drawScene paint from a null
    // fromCache_.
    cachedView_.clear();
    width_ = height_ = stride_ = 0;
}

TextMeasure& CairoBackend::measure() { return *text_; }

// Null before the first draw and after a failed one. The bytes belong to surface_, so a pointer
// kept by the caller dies when release runs.
const unsigned char* CairoBackend::pixels() const {
    return surface_ != nullptr ? cairo_image_surface_get_data(surface_) : nullptr;
}

void CairoBackend::drawScene(const FrameDrawData& frame) {
    cairo_t* cr = cr_;
    if (!frame.hasCamera) {
        scene_->draw(cr, frame);
        return;
    }
    if (cachedView_.matches(frame)) {
        // SOURCE replaces the pixels instead of blending with them. OVER has to come back
        // afterwards, since the layer steps inherit this operator.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(cr, fromCache_);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        return;
    }
    scene_->draw(cr, frame);
    // The copy's context keeps its operator and source, so each later copy is a single paint. Both
    // patterns are tied to the current surfaces and cannot outlive a size change.
    if (sceneCache_ == nullptr) {
        sceneCache_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
        sceneCacheCr_ = cairo_create(sceneCache_);
        fromCache_ = cairo_pattern_create_for_surface(sceneCache_);
        fromPicture_ = cairo_pattern_create_for_surface(surface_);
        cairo_set_operator(sceneCacheCr_, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(sceneCacheCr_, fromPicture_);
    }
    // Cairo reports a failed creation through an object in error, not a null pointer, so the
    // status is what tells.
    if (cairo_status(sceneCacheCr_) != CAIRO_STATUS_SUCCESS) {
        // Without room for the copy every frame draws its 3D view.
        cachedView_.clear();
        return;
    }
    cairo_surface_flush(surface_);
    cairo_paint(sceneCacheCr_);
    cairo_surface_flush(sceneCache_);
    // The key is kept once the copy has succeeded, so a match implies a usable copy.
    if (cairo_status(sceneCacheCr_) == CAIRO_STATUS_SUCCESS) {
        cachedView_.keep(frame);
    } else {
        cachedView_.clear();
    }
}

bool CairoBackend::draw(const FrameDrawData& frame, std::string& error) {
    const int w = frame.width;
    const int h = frame.height;
    if (surface_ == nullptr || w != width_ || h != height_) {
        release();
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        // A failed surface is destroyed here and never reaches surface_, so the next draw tries
        // again.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            error = std::string("cannot make the picture: ") + cairo_status_to_string(cairo_surface_status(s));
            cairo_surface_destroy(s);
            return false;
        }
        surface_ = s;
        cr_ = cairo_create(surface_);
        width_ = w;
        height_ = h;
        stride_ = cairo_image_surface_get_stride(surface_);
    }
    cairo_t* cr = cr_;
    // Paired with the restore after the layers, so state set for one frame does not reach the
    // next.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    drawScene(frame);
    for (const Draw2D& step : frame.layer) drawStep(frame, step);

    cairo_restore(cr);
    cairo_surface_flush(surface_);
    // Errors stick to a cairo context, so this one check covers the scene and the steps before it.
    // The status is read before release destroys the context.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr));
        // A context in error stays so: start afresh next time.
        release();
        return false;
    }
    return true;
}

// The save and restore around each step keep its matrix, line width, caps and source from leaking
// into the next one.
void CairoBackend::drawStep(const FrameDrawData& frame, const Draw2D& d) {
    cairo_t* cr = cr_;
    cairo_save(cr);
    // Setting the matrix replaces the current one. An identity step skips it and relies on the
    // identity set by draw still being in place.
    if (!(d.matrix == Affine2D{})) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, d.matrix.a, d.matrix.b, d.matrix.c, d.matrix.d, d.matrix.tx, d.matrix.ty);
        cairo_set_matrix(cr, &m);
    }
    const Rect& r = d.rect;
    const Vec4& c = d.color;
    switch (d.kind) {
        case Draw2D::Kind::Paint:
            // The colour's alpha is ignored here: the whole screen is covered opaquely.
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_paint(cr);
            break;
        case Draw2D::Kind::FillRect:
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_fill(cr);
            break;
        case Draw2D::Kind::FillRounded: fillRounded(cr, r, d.radius, c); break;
        case Draw2D::Kind::StrokeRounded: strokeRounded(cr, r, d.radius, d.lineWidth, c); break;
        case Draw2D::Kind::GradientRounded: {
            cairo_pattern_t* gradient = cairo_pattern_create_linear(r.x, r.y, r.x + r.width, r.y + r.height);
            cairo_pattern_add_color_stop_rgb(gradient, 0.0, c.r, c.g, c.b);
            cairo_pattern_add_color_stop_rgb(gradient, 1.0, d.color2.r, d.color2.g, d.color2.b);
            roundedRect(cr, r, d.radius);
            cairo_set_source(cr, gradient);
            cairo_fill(cr);
            // The context holds its own reference to the pattern, so this drops just the local
            // one.
            cairo_pattern_destroy(gradient);
            break;
        }
        case Draw2D::Kind::Image: drawSurface(cr, textures_->surface(d.texture), r, c.a); break;
        case Draw2D::Kind::Lines:
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_set_line_width(cr, d.lineWidth);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            if (d.joined) {
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                // One continuous path: three points give two segments that share a rounded corner.
                for (int i = 0; i < d.count; ++i) {
                    if (i == 0)
                        cairo_move_to(cr, d.points[0].x, d.points[0].y);
                    else
                        cairo_line_to(cr, d.points[i].x, d.points[i].y);
                }
            } else {
                // Separate segments: four points give 0-1 and 2-3, and with an odd count the last
                // point is left out.
                for (int i = 0; i + 1 < d.count; i += 2) {
                    cairo_move_to(cr, d.points[i].x, d.points[i].y);
                    cairo_line_to(cr, d.points[i + 1].x, d.points[i + 1].y);
                }
            }
            cairo_stroke(cr);
            break;
        case Draw2D::Kind::Text: text_->draw(cr, r, frame.text(d), d.look); break;
    }
    cairo_restore(cr);
}

bool makeCairoBackend(std::unique_ptr<RenderBackend>& out, std::string&) {
    out = std::make_unique<CairoBackend>();
    return true;
}

}  // namespace host::render
