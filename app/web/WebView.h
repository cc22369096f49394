#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/FrameView.h"
#include "platform/web/BrowserStore.h"

namespace host {
class World;
namespace render {
class FrameRenderer;
}
namespace web {
class BrowserCanvas;
class BrowserInput;
class CanvasFit;
class WebGlContext;
}  // namespace web
}  // namespace host

/// A run shown on the page's canvas: the gl renderer draws each frame straight into the
/// canvas's WebGL 2 framebuffer, the player's touches, mouse and keys reach the game as they
/// come, and the store's folder is written back to IndexedDB after each save.
class WebView final : public FrameView {
public:
    /// A screen size or density of 0 follows the page and the device.
    WebView(host::World& world, int screenWidth, int screenHeight, float dpi, int glSamples);
    ~WebView() override;
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    bool open(std::string& error) override;
    bool beforeFrame() override { return true; }
    bool afterFrame(const host::FrameDriver& driver, std::string& error) override;
    host::render::FrameRenderer& renderer() override { return *renderer_; }
    void noteEvent(const nlohmann::json&) override {}

    const host::web::CanvasFit& fit() const;
    /// Frames drawn into the canvas so far.
    long long framesDrawn() const { return framesDrawn_; }

private:
    host::World& world_;
    int screenWidth_;
    int screenHeight_;
    float dpi_;
    int glSamples_;
    std::unique_ptr<host::web::BrowserCanvas> canvas_;
    std::unique_ptr<host::web::BrowserInput> input_;
    std::shared_ptr<host::web::WebGlContext> context_;
    std::unique_ptr<host::render::FrameRenderer> renderer_;
    host::web::BrowserStore store_;
    long long framesDrawn_ = 0;
};
