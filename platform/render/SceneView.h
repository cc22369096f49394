#pragma once

#include <array>
#include <vector>

#include "platform/math/Math.h"

using cairo_t = struct _cairo;

namespace host::render {

struct CameraView;
struct ShapeDraw;
class FrameDrawData;

/// Draws the 3D view with cairo: sky, ground grid at y = 0 and every solid, flat shaded by a
/// fixed light, far to near, back faces culled.
class SceneView {
public:
    SceneView();
    void draw(cairo_t* cr, const FrameDrawData& frame);

private:
    struct Face {
        std::array<Vec2, 8> points;
        int count = 0;
        float depth = 0.0f;
        Vec4 color;
        bool underGround = false;
        int order = 0;
    };

    void addShape(const CameraView& view, const ShapeDraw& shape);
    void addPolygon(const CameraView& view, const Mat4& model, const Vec3* local, int n, Vec3 outward, Vec4 color);
    void addLatLong(const CameraView& view, const Mat4& model, float radius, float halfCylinder, Vec4 color);
    void drawGrid(cairo_t* cr, const CameraView& view);
    void fillFaces(cairo_t* cr, bool underGround);

    std::vector<Face> faces_;
};

}  // namespace host::render
