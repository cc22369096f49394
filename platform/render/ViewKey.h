#pragma once

#include <vector>

#include "platform/render/CameraView.h"
#include "platform/render/FrameDrawData.h"

namespace host::render {

/// What a frame's 3D view is drawn from, its camera and its solids, as a backend keeps it from
/// a view it drew: a later frame of the same key shows the same view, so a copy of it will do.
class ViewKey {
public:
    ViewKey();

    /// Whether `frame` has a camera and the view kept.
    bool matches(const FrameDrawData& frame) const;
    /// Keeps the view of `frame`, drawn with its camera.
    void keep(const FrameDrawData& frame);
    void clear() { kept_ = false; }

private:
    bool kept_ = false;
    CameraView camera_;
    std::vector<ShapeDraw> shapes_;
};

}  // namespace host::render
