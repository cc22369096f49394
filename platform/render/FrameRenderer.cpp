/*
 * Turns the world's current state into one FrameDrawData and has a backend draw it. render checks
 * the screen size, makes the backend on first use, lets build fill frame_ and then draws. The
 * order of calls in build is the painting order, so later parts cover earlier ones. width_,
 * height_ and stride_ describe the last picture drawn and return to zero when drawing fails, which
 * writePng relies on.
 */
#include "platform/render/FrameRenderer.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/ads/AdLayout.h"
#include "platform/ads/MobileAdsSdk.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/render/GuiPainter.h"
#include "platform/render/PngWriter.h"
#include "platform/render/RetainedUiPainter.h"
#include "platform/render/Shapes.h"
#include "platform/resources/Resources.h"

namespace host::render {

FrameRenderer::FrameRenderer(host::World& world, Backend backend)
    : world_(world), kind_(backend), ui_(std::make_unique<RetainedUiPainter>()), gui_(std::make_unique<GuiPainter>()) {}

// Defined here because the header merely declares the painter classes, and unique_ptr needs their
// full types to delete them.
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::showDeveloperLabels(bool show) { ui_->showDeveloperLabels(show); }

const unsigned char* FrameRenderer::pixels() const { return backend_ ? backend_->pixels() : nullptr; }

// Once a backend exists this returns at once, so the sample count and GL context are read at
// creation and later changes to them have no effect. While backend_ is empty, each render tries
// again.
bool FrameRenderer::makeBackend(std::string& error) {
    if (backend_) return true;
    if (kind_ == Backend::Cairo) return makeCairoBackend(backend_, error);
    const std::filesystem::path atlas = world_.resources().root() / "fonts" / "glyphs.sdf";
    return makeGlBackend(backend_, atlas.string(), glSamples_, glContext_, error);
}

bool FrameRenderer::render(std::string& error) {
    const int w = world_.screen().width;
    const int h = world_.screen().height;
    // Checked before anything is allocated: a side of 8192 passes and 8193 is refused. Returning
    // here leaves the previous picture and its size as they were.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "cannot draw a " + std::to_string(w) + "x" + std::to_string(h) + " picture (each side from 1 to " +
                std::to_string(kMaxSide) + " pixels)";
        return false;
    }
    // Has to precede build, which takes its text measure from the backend.
    if (!makeBackend(error)) return false;
    frame_.width = w;
    frame_.height = h;
    build();
    if (!backend_->draw(frame_, error)) {
        width_ = height_ = stride_ = 0;
        return false;
    }
    width_ = w;
    height_ = h;
    stride_ = backend_->stride();
    return true;
}

// Without a main camera the solids are skipped, but the 2D layers are still painted.
void FrameRenderer::build() {
    FrameDrawData& frame = frame_;
    frame.clear();
    frame.hasCamera =
        CameraView::fromWorld(world_, static_cast<float>(frame.width), static_cast<float>(frame.height), frame.camera);
    if (frame.hasCamera) {
        for (GameObject* o : world_.objects()) {
            if (!o->activeInHierarchy()) continue;
            for (const auto& c : o->components()) {
                const auto* shape = dynamic_cast<const Shape*>(c.get());
                if (shape == nullptr || !shape->isAlive() || !shape->enabled()) continue;
                ShapeDraw& s = frame.shapes.emplace_back();
                s.kind = shape->kind();
                s.model = shape->transform().localToWorldMatrix();
                s.color = shape->color.rgba;
                // The casts below are unchecked: each shape's kind() must agree with its actual
                // class.
                switch (s.kind) {
                    case ShapeKind::Box: s.size = static_cast<const BoxShape*>(shape)->size; break;
                    case ShapeKind::Quad: s.size = Vec3(static_cast<const QuadShape*>(shape)->size, 0.0f); break;
                    case ShapeKind::Sphere: s.radius = static_cast<const SphereShape*>(shape)->radius; break;
                    case ShapeKind::Capsule: {
                        const auto* capsule = static_cast<const CapsuleShape*>(shape);
                        s.radius = capsule->radius;
                        // Height 2 with radius 0.5 gives 0.5. Height 1 with radius 0.6 would give
                        // -0.1 and is held at 0, which leaves no straight part.
                        s.halfCylinder = std::max(0.0f, capsule->height * 0.5f - capsule->radius);
                        break;
                    }
                }
            }
        }
    }
    // Measuring with the backend that will draw the text keeps the painters' layout in step with
    // the result.
    TextMeasure& measure = backend_->measure();
    ui_->paint(frame, world_, measure);
    gui_->paint(frame, world_.gui().drawList(), measure);
    ui_->paintOverGui(frame, measure);
    paintBanners();
    if (const TouchScreenKeyboard* keyboard = world_.gui().keyboard(); keyboard != nullptr && keyboard->active())
        gui_->paintKeyboard(frame, *keyboard, measure, &world_.localization());
    // Comes last because its opaque background has to cover everything painted so far, the
    // keyboard included.
    if (world_.ads().shownInterstitial() != 0) paintInterstitial();
}

// The banner list is refilled on each call. One caption look serves all banners, with just its
// size following each banner's height: 50 pixels high gives text of size 20.
void FrameRenderer::paintBanners() {
    world_.ads().shownBanners(banners_);
    FrameDrawData& frame = frame_;
    const Affine2D screen{};
    const auto w = static_cast<float>(frame.width);
    const auto h = static_cast<float>(frame.height);
    TextLook caption;
    caption.color = Vec4(0.25f, 0.27f, 0.32f, 1.0f);
    caption.alignment = TextAnchor::MiddleCenter;
    caption.clip = true;
    caption.fit = true;
    for (const auto& banner : banners_) {
        const Rect r = ads::bannerRect(banner.size, banner.position, w, h, world_.input().dpi());
        frame.fillRect(screen, r, Vec4(0.96f, 0.96f, 0.93f, 1.0f));
        frame.strokeRounded(screen, r, 0.0f, 1.0f, Vec4(0.0f, 0.0f, 0.0f, 0.25f));
        caption.size = r.height * 0.4f;
        frame.addText(screen, r, world_.localization().text("Banner ad"), caption);
    }
}

void FrameRenderer::paintInterstitial() {
    FrameDrawData& frame = frame_;
    const Affine2D screen{};
    const auto w = static_cast<float>(frame.width);
    const auto h = static_cast<float>(frame.height);
    frame.add(Draw2D::Kind::Paint, screen, Rect{0.0f, 0.0f, w, h}, Vec4(0.05f, 0.05f, 0.07f, 1.0f));
    // The 720 x 400 card keeps a margin on each side: on a narrow portrait screen it shrinks
    // rather than running from edge to edge.
    const float u = std::min(w / 800.0f, h / 720.0f);
    // At 1280x720 u is 1 and the card is 720x400 at (280, 160). At 400x720 u is 0.5, giving
    // 360x200 at (20, 260).
    const Rect card{w * 0.5f - 360.0f * u, h * 0.5f - 200.0f * u, 720.0f * u, 400.0f * u};
    // The reference points into the layer vector, which may move when it grows, so the remaining
    // fields are set before the next step is added.
    Draw2D& gradient = frame.add(Draw2D::Kind::GradientRounded, screen, card, Vec4(0.36f, 0.22f, 0.72f, 1.0f));
    gradient.color2 = Vec4(0.10f, 0.46f, 0.78f, 1.0f);
    gradient.radius = 24.0f * u;
    TextLook title;
    title.size = 44.0f * u;
    title.bold = true;
    title.alignment = TextAnchor::MiddleCenter;
    title.fit = true;
    frame.addText(screen, Rect{card.x, card.y + 90.0f * u, card.width, 80.0f * u},
                  world_.localization().text("Interstitial ad"), title);
    TextLook note;
    note.size = 22.0f * u;
    note.color = Vec4(1.0f, 1.0f, 1.0f, 0.8f);
    note.alignment = TextAnchor::MiddleCenter;
    note.fit = true;
    frame.addText(screen, Rect{card.x, card.y + 180.0f * u, card.width, 40.0f * u},
                  world_.localization().text("A full-screen ad is shown here"), note);
    // The close mark in the corner.
    const Rect close = ads::interstitialCloseButton(w, h);
    // The mark is centred on the rectangle the ad layout gives for the close button, while its
    // arms scale with the card.
    const float cx = close.x + close.width * 0.5f;
    const float cy = close.y + close.height * 0.5f;
    const float arm = 12.0f * u;
    Draw2D& mark = frame.add(Draw2D::Kind::Lines, screen, Rect{cx - arm, cy - arm, 2.0f * arm, 2.0f * arm},
                             Vec4(1.0f, 1.0f, 1.0f, 0.85f));
    mark.lineWidth = 3.0f * u;
    // joined stays false, so the four points are drawn as two separate diagonals that form a
    // cross.
    mark.count = 4;
    mark.points = {Vec2(cx - arm, cy - arm), Vec2(cx + arm, cy + arm), Vec2(cx + arm, cy - arm),
                   Vec2(cx - arm, cy + arm)};
}

// The width test matters after a failed draw, when a backend may still hold pixels but the stored
// size is zero.
bool FrameRenderer::writePng(const std::string& path, std::string& error) const {
    if (pixels() == nullptr || width_ == 0) {
        error = "no picture has been drawn yet";
        return false;
    }
    return PngWriter::write(path, pixels(), width_, height_, stride_, error);
}

}  // namespace host::render
