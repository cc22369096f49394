#include "platform/web/WebGlContext.h"

#include <emscripten/html5.h>

namespace host::web {

namespace {

EM_BOOL onLost(int, const void*, void* context) {
    *static_cast<bool*>(context) = true;
    return EM_FALSE;
}

}  // namespace

WebGlContext::WebGlContext(const char* selector, int handle) : selector_(selector), handle_(handle) {
    emscripten_set_webglcontextlost_callback(selector_.c_str(), &lost_, EM_FALSE, onLost);
}

std::shared_ptr<WebGlContext> WebGlContext::open(const char* selector, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    // Edges are smoothed by the backend's own samples setting, as on the desktop.
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    // Kept between frames: the backend copies a kept 3D view into the canvas, and a browser that
    // clears a shown canvas only at the next draw would clear that copy away (Chromium does).
    attributes.preserveDrawingBuffer = EM_TRUE;
    attributes.failIfMajorPerformanceCaveat = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(selector, &attributes);
    if (handle <= 0) {
        error = "this browser has no WebGL 2, which the game draws with";
        return nullptr;
    }
    std::shared_ptr<WebGlContext> context(new WebGlContext(selector, static_cast<int>(handle)));
    if (!context->makeCurrent(error)) return nullptr;
    return context;
}

WebGlContext::~WebGlContext() {
    emscripten_set_webglcontextlost_callback(selector_.c_str(), nullptr, EM_FALSE, nullptr);
    emscripten_webgl_destroy_context(handle_);
}

bool WebGlContext::makeCurrent(std::string& error) {
    if (lost_) {
        error = "the browser took the canvas's WebGL 2 context away (a reload starts the game again)";
        return false;
    }
    if (emscripten_webgl_get_current_context() == handle_) return true;
    if (emscripten_webgl_make_context_current(handle_) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "cannot use the canvas's WebGL 2 context";
        return false;
    }
    return true;
}

}  // namespace host::web
