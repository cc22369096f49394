#pragma once

#include <memory>
#include <string>

#include <SDL.h>

#include "platform/render/GlContext.h"

namespace host::window {

/// The OpenGL ES 3 context of an SDL window (EGL under X11). The gl renderer keeps its picture
/// in a framebuffer of its own and the window copies it in, so a picture of the frame shown is
/// the same as a headless one. It must not outlive its window.
class SdlGlContext : public render::GlContext {
public:
    ~SdlGlContext() override;
    SdlGlContext(const SdlGlContext&) = delete;
    SdlGlContext& operator=(const SdlGlContext&) = delete;

    /// Asks SDL for what the window's context needs; call before the window is made.
    static void prepare();
    /// Makes the context of a window made with SDL_WINDOW_OPENGL and makes it current; null
    /// with SDL's reason.
    static std::shared_ptr<SdlGlContext> open(SDL_Window* window, std::string& error);

    bool makeCurrent(std::string& error) override;
    bool drawsToSurface() const override { return false; }
    bool present(std::string& error) override;
    SDL_GLContext sdlContext() const { return context_; }

private:
    SdlGlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}

    SDL_Window* window_;
    SDL_GLContext context_;
};

}  // namespace host::window
