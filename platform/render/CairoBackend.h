#pragma once

#include <memory>

#include "platform/render/RenderBackend.h"
#include "platform/render/ViewKey.h"

using cairo_t = struct _cairo;
using cairo_surface_t = struct _cairo_surface;
using cairo_pattern_t = struct _cairo_pattern;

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
    void drawScene(const FrameDrawData& frame);
    void release();

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::unique_ptr<TextPainter> text_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneView> scene_;
    // The 3D view of the last frame, kept while the camera and the solids stand still: a menu
    // over a level, a player standing, redraw only the layers over it.
    cairo_surface_t* sceneCache_ = nullptr;
    cairo_t* sceneCacheCr_ = nullptr;
    // Made once, so that copying allocates nothing.
    cairo_pattern_t* fromCache_ = nullptr;
    cairo_pattern_t* fromPicture_ = nullptr;
    ViewKey cachedView_;
};

}  // namespace host::render
