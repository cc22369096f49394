#include "platform/render/RenderBackend.h"

namespace host::render {

// The browser build has no cairo or pango: it draws with the gl backend only.
bool makeCairoBackend(std::unique_ptr<RenderBackend>& out, std::string& error) {
    out.reset();
    error = "this build has no cairo renderer: draw with the gl backend";
    return false;
}

}  // namespace host::render
