#include "platform/render/ViewKey.h"

namespace host::render {

// Room for a level's solids, so that keeping them allocates nothing frame by frame.
ViewKey::ViewKey() { shapes_.reserve(1024); }

bool ViewKey::matches(const FrameDrawData& frame) const {
    return kept_ && frame.hasCamera && camera_ == frame.camera && shapes_ == frame.shapes;
}

void ViewKey::keep(const FrameDrawData& frame) {
    camera_ = frame.camera;
    shapes_.assign(frame.shapes.begin(), frame.shapes.end());
    kept_ = true;
}

}  // namespace host::render
