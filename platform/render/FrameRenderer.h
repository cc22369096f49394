#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/MobileAdsSdk.h"

namespace host {
class World;
}

namespace host::render {

class GuiPainter;
class RetainedUiPainter;
class SceneView;
class TextPainter;
class TextureCache;

/// Draws the picture of the world's current state. It only reads the world, and costs nothing
/// until a picture is asked for.
class FrameRenderer {
public:
    /// The longest side of a picture, in pixels: large enough for any phone or desktop screen,
    /// small enough that a typo cannot ask for gigabytes.
    static constexpr int kMaxSide = 8192;

    explicit FrameRenderer(host::World& world);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    /// Draws the picture of the current state at the world's screen size, back to front: the 3D
    /// view, the retained UI, the last repaint pass's GUI draw list, the banners on show, the
    /// on-screen keyboard, and a full-screen interstitial while one is shown. False with a message on failure.
    bool render(std::string& error);

    /// The last picture: cairo ARGB32 (premultiplied, native-endian 32-bit pixels); nullptr
    /// before the first picture.
    const unsigned char* pixels() const;
    int width() const { return width_; }
    int height() const { return height_; }
    /// Row stride in bytes.
    int stride() const { return stride_; }

    /// Whether texts marked as developer labels are drawn; off by default.
    void showDeveloperLabels(bool show);

    /// Writes the last picture as a PNG file; the same picture gives the same bytes.
    bool writePng(const std::string& path, std::string& error) const;

private:
    void drawBanners();
    void drawInterstitial();

    host::World& world_;
    struct Surface;
    std::unique_ptr<Surface> surface_;
    std::unique_ptr<TextPainter> text_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneView> scene_;
    std::unique_ptr<RetainedUiPainter> ui_;
    std::unique_ptr<GuiPainter> gui_;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    /// Kept between pictures, so a frame with banners allocates nothing.
    std::vector<ads::MobileAdsSdk::ShownBanner> banners_;
};

}  // namespace host::render
