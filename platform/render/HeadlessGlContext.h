#pragma once

#include <EGL/egl.h>

#include "platform/render/GlContext.h"

namespace host::render {

/// OpenGL ES 3 on EGL without a display or a window: Mesa's surfaceless platform, else the
/// default display with a 1x1 pbuffer.
class HeadlessGlContext : public GlContext {
public:
    HeadlessGlContext() = default;
    ~HeadlessGlContext() override;
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

    /// Starts EGL and makes the context current; false with the reason.
    bool open(std::string& error);

    bool makeCurrent(std::string& error) override;
    bool drawsToSurface() const override { return false; }
    bool present(std::string&) override { return true; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;  // a 1x1 pbuffer where surfaceless contexts are missing
};

}  // namespace host::render
