/*
 * Shows the game on the page's canvas. `open` builds the canvas, the WebGL context, the renderer
 * and the input, and must succeed before `afterFrame` draws; the destructor takes them down in an
 * order of its own.
 */
#include "app/web/WebView.h"

#include "platform/core/World.h"
#include "platform/render/FrameRenderer.h"
#include "platform/web/BrowserCanvas.h"
#include "platform/web/BrowserInput.h"
#include "platform/web/WebGlContext.h"

WebView::WebView(host::World& world, int screenWidth, int screenHeight, float dpi, int glSamples)
    : world_(world), screenWidth_(screenWidth), screenHeight_(screenHeight), dpi_(dpi), glSamples_(glSamples) {}

// The renderer's gl objects go while their context is alive; the input before the canvas it maps on.
WebView::~WebView() {
    renderer_.reset();
    context_.reset();
    input_.reset();
    canvas_.reset();
}

bool WebView::open(std::string& error) {
    canvas_ = std::make_unique<host::web::BrowserCanvas>(world_, screenWidth_, screenHeight_, dpi_);
    context_ = host::web::WebGlContext::open(host::web::BrowserCanvas::kSelector, error);
    // The canvas exists by now but the renderer is still null, so `renderer()` must not be used
    // after this failure.
    if (!context_) return false;
    renderer_ = std::make_unique<host::render::FrameRenderer>(world_, host::render::Backend::Gl);
    renderer_->setGlSamples(glSamples_);
    renderer_->setGlContext(context_);
    input_ = std::make_unique<host::web::BrowserInput>(world_, *canvas_);
    return true;
}

bool WebView::afterFrame(const host::FrameDriver&, std::string& error) {
    if (!renderer_->render(error)) return false;
    // Counted only once the render has succeeded; a failed one returns above and skips the store
    // too.
    ++framesDrawn_;
    store_.afterFrame(world_.prefs());
    return true;
}

const host::web::CanvasFit& WebView::fit() const { return canvas_->fit(); }
