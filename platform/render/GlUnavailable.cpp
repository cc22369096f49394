#include "platform/render/RenderBackend.h"

namespace host::render {

bool makeGlBackend(std::unique_ptr<RenderBackend>& out, const std::string&, int, std::string& error) {
    out.reset();
    error = "this build has no gl renderer (it needs EGL and OpenGL ES 3: libegl-dev, libgles-dev)";
    return false;
}

}  // namespace host::render
