#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/MobileAdsSdk.h"
#include "platform/render/FrameDrawData.h"
#include "platform/render/RenderBackend.h"

namespace host {
class World;
}

namespace host::render {

class GuiPainter;
class RetainedUiPainter;

/// Draws the picture of the world's current state: builds the frame's draw data once from the
/// world and has a backend turn it into pixels. It only reads the world, and costs nothing
/// until a picture is asked for.
class FrameRenderer {
public:
    /// The longest side of a picture, in pixels: large enough for any phone or desktop screen,
    /// small enough that a typo cannot ask for gigabytes.
    static constexpr int kMaxSide = 8192;

    explicit FrameRenderer(host::World& world, Backend backend = Backend::Cairo);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    /// Draws the picture of the current state at the world's screen size, back to front: the 3D
    /// view, the retained UI, the last repaint pass's GUI draw list, the canvases set over it, the
    /// banners on show, the on-screen keyboard, and a full-screen interstitial while one is shown.
    /// False with a message on failure.
    bool render(std::string& error);

    /// The last picture: premultiplied native-endian 32-bit ARGB pixels (cairo's ARGB32);
    /// nullptr before the first picture.
    const unsigned char* pixels() const;
    int width() const { return width_; }
    int height() const { return height_; }
    /// Row stride in bytes.
    int stride() const { return stride_; }
    Backend backend() const { return kind_; }
    /// The draw data of the last picture.
    const FrameDrawData& drawData() const { return frame_; }

    /// Samples per pixel of the gl backend (0 or 1: none); takes effect before the first picture.
    void setGlSamples(int samples) { glSamples_ = samples; }
    /// The context the gl backend draws in (a window's); without one it makes a headless one.
    /// Takes effect before the first picture.
    void setGlContext(std::shared_ptr<GlContext> context) { glContext_ = std::move(context); }
    /// Copies the last picture into a rectangle of the current GL surface; false when the
    /// backend's picture is not on the GPU.
    bool showOnSurface(int x, int y, int width, int height, int surfaceHeight) const {
        return backend_ && backend_->showOnSurface(x, y, width, height, surfaceHeight);
    }

    /// Whether texts marked as developer labels are drawn; off by default.
    void showDeveloperLabels(bool show);

    /// Writes the last picture as a PNG file; the same picture gives the same bytes.
    bool writePng(const std::string& path, std::string& error) const;

private:
    bool makeBackend(std::string& error);
    void build();
    void paintBanners();
    void paintInterstitial();

    host::World& world_;
    Backend kind_;
    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<RetainedUiPainter> ui_;
    std::unique_ptr<GuiPainter> gui_;
    FrameDrawData frame_;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    int glSamples_ = 0;
    std::shared_ptr<GlContext> glContext_;
    /// Kept between pictures, so a frame with banners allocates nothing.
    std::vector<ads::MobileAdsSdk::ShownBanner> banners_;
};

}  // namespace host::render
