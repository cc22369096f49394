/*
 * Stands in for the gl backend in a build without it: the factory empties the caller's pointer,
 * gives the reason and returns false.
 */
#include "platform/render/GlContext.h"
#include "platform/render/RenderBackend.h"

namespace host::render {

namespace {
constexpr const char* kNoGl = "this build has no gl renderer (it needs EGL and OpenGL ES 3: libegl-dev, libgles-dev)";
}

bool makeGlBackend(std::unique_ptr<RenderBackend>& out, const std::string&, int, std::shared_ptr<GlContext>,
                   std::string& error) {
    out.reset();
    error = kNoGl;
    return false;
}

}  // namespace host::render
