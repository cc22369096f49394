#include "platform/render/GlContext.h"

namespace host::render {

// Builds without EGL: the gl backend draws only in a context it is given (a window's, a page's
// canvas).
std::shared_ptr<GlContext> makeHeadlessGlContext(std::string& error) {
    error = "this build makes no headless gl context (it needs EGL: libegl-dev); draw in a window's";
    return nullptr;
}

}  // namespace host::render
