#pragma once

#include <memory>

#include "platform/render/RenderBackend.h"

using cairo_t = struct _cairo;
using cairo_surface_t = struct _cairo_surface;

namespace host::render {

struct Draw2D;
class SceneView;
class TextPainter;
class TextureCache;

/// The reference backend: cairo on the processor, the same bytes for the same frame on every
/// machine; text through pango.
class CairoBackend : public RenderBackend {
public:
    CairoBackend();
    ~CairoBackend() override;
    CairoBackend(const CairoBackend&) = delete;
    CairoBackend& operator=(const CairoBackend&) = delete;

    TextMeasure& measure() override;
    bool draw(const FrameDrawData& frame, std::string& error) override;
    const unsigned char* pixels() const override;
    int stride() const override { return stride_; }

private:
    void drawStep(const FrameDrawData& frame, const Draw2D& step);
    void release();

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::unique_ptr<TextPainter> text_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneView> scene_;
};

}  // namespace host::render
