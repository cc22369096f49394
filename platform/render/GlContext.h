#pragma once

#include <memory>
#include <string>

namespace host::render {

/// Where the gl backend's OpenGL ES 3 context comes from: a headless one (pictures), a window's,
/// or a browser canvas's. The backend's drawing is the same on each; only making the context
/// current, the framebuffer a frame ends in and showing it differ.
class GlContext {
public:
    virtual ~GlContext() = default;

    /// Makes the context current on the calling thread; false with the reason.
    virtual bool makeCurrent(std::string& error) = 0;
    /// True when frames end in the surface's default framebuffer (a canvas shown as drawn; with
    /// samples, resolved into it); false when the backend keeps each picture in a framebuffer
    /// object of its own, which a window then copies into its surface.
    virtual bool drawsToSurface() const = 0;
    /// Shows the surface's frame (a buffer swap); nothing to do without a surface. False with
    /// the reason.
    virtual bool present(std::string& error) = 0;
};

/// A context without a surface (EGL on Mesa's surfaceless platform, a 1x1 pbuffer where that is
/// missing): pictures are drawn into framebuffer objects and read back. Null with the reason
/// when the machine or the build has no OpenGL ES 3.
std::shared_ptr<GlContext> makeHeadlessGlContext(std::string& error);

}  // namespace host::render
