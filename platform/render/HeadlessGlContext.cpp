/*
 * Brings up an OpenGL ES 3 context through EGL with no window, for rendering off screen. The
 * factory at the end constructs the object and calls open(), which picks a display, a
 * configuration and a context, adds a tiny surface only where the driver needs one, and finishes
 * through makeCurrent(). Each step relies on the handles stored by the one before it, and the
 * destructor releases them. Failures come back as false or null, with a message that usually
 * carries the EGL error name.
 */
#include "platform/render/HeadlessGlContext.h"

#include <EGL/eglext.h>

#include <cstring>

namespace host::render {

namespace {

const char* eglErrorName() {
    // eglGetError() also resets the stored error, so call this once, straight after the EGL call
    // that failed.
    switch (eglGetError()) {
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        default: return "EGL error";
    }
}

}  // namespace

HeadlessGlContext::~HeadlessGlContext() {
    // Covers an object that was never opened or whose EGL start failed: there is nothing to
    // release.
    if (display_ == EGL_NO_DISPLAY) return;
    // A context or surface that is still current is only marked for deletion, so it is unbound
    // first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    // The display stays initialised: other contexts in the process may share it.
}

bool HeadlessGlContext::open(std::string& error) {
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Client extensions are asked for without a display; the result is null where EGL does not
    // support that query.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool surfaceless =
        clientExtensions != nullptr && std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") != nullptr;
    if (getPlatformDisplay != nullptr && surfaceless)
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // Reached with a display already set when the surfaceless platform worked; otherwise the
    // default display is tried.
    if (display_ == EGL_NO_DISPLAY) display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (display_ == EGL_NO_DISPLAY || eglInitialize(display_, &major, &minor) != EGL_TRUE) {
        error = std::string("cannot start EGL: ") + eglErrorName();
        // Cleared so that the destructor makes no calls on a display that did not initialise.
        display_ = EGL_NO_DISPLAY;
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display_, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        error = "no OpenGL ES 3 configuration in EGL";
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        error = std::string("cannot make an OpenGL ES 3 context: ") + eglErrorName();
        return false;
    }
    const char* extensions = eglQueryString(display_, EGL_EXTENSIONS);
    // Without this extension a context cannot be made current with no surface, so a 1x1 pbuffer
    // stands in. With it, surface_ stays EGL_NO_SURFACE.
    if (extensions == nullptr || std::strstr(extensions, "EGL_KHR_surfaceless_context") == nullptr) {
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, pbuffer);
    }
    return makeCurrent(error);
}

bool HeadlessGlContext::makeCurrent(std::string& error) {
    if (eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE) return true;
    error = std::string("cannot use the OpenGL ES 3 context: ") + eglErrorName();
    return false;
}

std::shared_ptr<GlContext> makeHeadlessGlContext(std::string& error) {
    auto context = std::make_shared<HeadlessGlContext>();
    if (!context->open(error)) return nullptr;
    return context;
}

}  // namespace host::render
