#include "platform/window/SdlGlContext.h"

namespace host::window {

SdlGlContext::~SdlGlContext() {
    if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
}

void SdlGlContext::prepare() {
    // OpenGL ES through EGL, as on a phone; Mesa offers it under X11 too.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The renderer's own framebuffer has the depth and the samples; the window only shows it.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

std::shared_ptr<SdlGlContext> SdlGlContext::open(SDL_Window* window, std::string& error) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = std::string("cannot make the window's OpenGL ES 3 context: ") + SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<SdlGlContext> made(new SdlGlContext(window, context));
    if (!made->makeCurrent(error)) return nullptr;
    // The frame driver paces the frames; waiting for the display as well would halve the rate.
    SDL_GL_SetSwapInterval(0);
    return made;
}

bool SdlGlContext::makeCurrent(std::string& error) {
    if (SDL_GL_MakeCurrent(window_, context_) == 0) return true;
    error = std::string("cannot use the window's OpenGL ES 3 context: ") + SDL_GetError();
    return false;
}

bool SdlGlContext::present(std::string&) {
    SDL_GL_SwapWindow(window_);
    return true;
}

}  // namespace host::window
