#include "platform/render/FrameRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "platform/ads/AdLayout.h"
#include "platform/ads/MobileAdsSdk.h"
#include "platform/core/Input.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/render/GuiPainter.h"
#include "platform/render/Paint.h"
#include "platform/render/RetainedUiPainter.h"
#include "platform/render/SceneView.h"
#include "platform/render/TextPainter.h"
#include "platform/render/TextureCache.h"

namespace host::render {

struct FrameRenderer::Surface {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~Surface() {
        if (cr != nullptr) cairo_destroy(cr);
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
};

FrameRenderer::FrameRenderer(host::World& world)
    : world_(world),
      text_(std::make_unique<TextPainter>()),
      textures_(std::make_unique<TextureCache>()),
      scene_(std::make_unique<SceneView>()),
      ui_(std::make_unique<RetainedUiPainter>(*text_, *textures_)),
      gui_(std::make_unique<GuiPainter>(*text_, *textures_)) {}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::showDeveloperLabels(bool show) { ui_->showDeveloperLabels(show); }

const unsigned char* FrameRenderer::pixels() const {
    return surface_ ? cairo_image_surface_get_data(surface_->surface) : nullptr;
}

bool FrameRenderer::render(std::string& error) {
    const int w = world_.screen().width;
    const int h = world_.screen().height;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "cannot draw a " + std::to_string(w) + "x" + std::to_string(h) + " picture (each side from 1 to " +
                std::to_string(kMaxSide) + " pixels)";
        return false;
    }
    if (!surface_ || w != width_ || h != height_) {
        auto s = std::make_unique<Surface>();
        s->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(s->surface) != CAIRO_STATUS_SUCCESS) {
            error = std::string("cannot make the picture: ") + cairo_status_to_string(cairo_surface_status(s->surface));
            return false;
        }
        s->cr = cairo_create(s->surface);
        surface_ = std::move(s);
        width_ = w;
        height_ = h;
        stride_ = cairo_image_surface_get_stride(surface_->surface);
    }
    cairo_t* cr = surface_->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    scene_->draw(cr, world_, w, h);
    ui_->draw(cr, world_);
    gui_->draw(cr, world_.gui().drawList());
    drawBanners();
    if (const TouchScreenKeyboard* keyboard = world_.gui().keyboard(); keyboard != nullptr && keyboard->active())
        gui_->drawKeyboard(cr, *keyboard, w, h);
    if (world_.ads().shownInterstitial() != 0) drawInterstitial();

    cairo_restore(cr);
    cairo_surface_flush(surface_->surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr));
        // A context in error stays so: start afresh next time.
        surface_.reset();
        width_ = height_ = stride_ = 0;
        return false;
    }
    return true;
}

void FrameRenderer::drawBanners() {
    world_.ads().shownBanners(banners_);
    if (banners_.empty()) return;
    cairo_t* cr = surface_->cr;
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    const float dpi = world_.input().dpi();
    TextLook caption;
    caption.color = Vec4(0.25f, 0.27f, 0.32f, 1.0f);
    caption.alignment = TextAnchor::MiddleCenter;
    caption.clip = true;
    for (const auto& banner : banners_) {
        const Rect r = ads::bannerRect(banner.size, banner.position, w, h, dpi);
        cairo_set_source_rgb(cr, 0.96, 0.96, 0.93);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.25);
        cairo_set_line_width(cr, 1.0);
        cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1.0, r.height - 1.0);
        cairo_stroke(cr);
        caption.size = r.height * 0.4f;
        text_->draw(cr, r, "Banner ad", caption);
    }
}

void FrameRenderer::drawInterstitial() {
    cairo_t* cr = surface_->cr;
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.07);
    cairo_paint(cr);
    const float u = std::min(w, h) / 720.0f;
    const Rect card{w * 0.5f - 360.0f * u, h * 0.5f - 200.0f * u, 720.0f * u, 400.0f * u};
    cairo_pattern_t* gradient = cairo_pattern_create_linear(card.x, card.y, card.x + card.width, card.y + card.height);
    cairo_pattern_add_color_stop_rgb(gradient, 0.0, 0.36, 0.22, 0.72);
    cairo_pattern_add_color_stop_rgb(gradient, 1.0, 0.10, 0.46, 0.78);
    roundedRect(cr, card, 24.0f * u);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    TextLook title;
    title.size = 44.0f * u;
    title.bold = true;
    title.alignment = TextAnchor::MiddleCenter;
    text_->draw(cr, Rect{card.x, card.y + 90.0f * u, card.width, 80.0f * u}, "Interstitial ad", title);
    TextLook note;
    note.size = 22.0f * u;
    note.color = Vec4(1.0f, 1.0f, 1.0f, 0.8f);
    note.alignment = TextAnchor::MiddleCenter;
    text_->draw(cr, Rect{card.x, card.y + 180.0f * u, card.width, 40.0f * u}, "A full-screen ad is shown here", note);
    // The close mark in the corner.
    const Rect close = ads::interstitialCloseButton(w, h);
    const float cx = close.x + close.width * 0.5f;
    const float cy = close.y + close.height * 0.5f;
    const float arm = 12.0f * u;
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.85);
    cairo_set_line_width(cr, 3.0 * u);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - arm, cy - arm);
    cairo_line_to(cr, cx + arm, cy + arm);
    cairo_move_to(cr, cx + arm, cy - arm);
    cairo_line_to(cr, cx - arm, cy + arm);
    cairo_stroke(cr);
}

bool FrameRenderer::writePng(const std::string& path, std::string& error) const {
    if (!surface_) {
        error = "no picture has been drawn yet";
        return false;
    }
    const cairo_status_t status = cairo_surface_write_to_png(surface_->surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace host::render
