#pragma once

#include <array>
#include <vector>

#include "platform/math/Math.h"

using cairo_t = struct _cairo;

namespace host {
class World;
class Shape;
}  // namespace host

namespace host::render {

/// The main camera's perspective: vertical field of view 60 degrees, near 0.3, far 1000;
/// screen x right, y down, origin top-left.
struct CameraView {
    Vec3 position{0.0f};
    /// World to camera rotation.
    Quat inverseRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float width = 1280.0f;
    float height = 720.0f;
    float verticalFov = 60.0f;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;

    /// Camera-space point (z ahead) of a world point.
    Vec3 toCamera(Vec3 world) const;
    /// Screen point of a camera-space point with z > 0.
    Vec2 project(Vec3 cameraPoint) const;
    /// Screen point of a world point; false when it is behind the near plane.
    bool worldToScreen(Vec3 world, Vec2& out) const;
    /// The main camera of the world at that screen size; false when there is none.
    static bool fromWorld(const World& world, float width, float height, CameraView& out);
};

/// Draws the 3D view: sky, ground grid at y = 0 and every shape, flat shaded by a fixed light,
/// far to near, back faces culled.
class SceneView {
public:
    SceneView();
    void draw(cairo_t* cr, World& world, int width, int height);

private:
    struct Face {
        std::array<Vec2, 8> points;
        int count = 0;
        float depth = 0.0f;
        Vec4 color;
        bool underGround = false;
        int order = 0;
    };

    void addShape(const CameraView& view, const Shape& shape);
    void addPolygon(const CameraView& view, const Mat4& model, const Vec3* local, int n, Vec3 outward, Vec4 color);
    void addLatLong(const CameraView& view, const Mat4& model, float radius, float halfCylinder, Vec4 color);
    void drawGrid(cairo_t* cr, const CameraView& view);
    void fillFaces(cairo_t* cr, bool underGround);

    std::vector<Face> faces_;
};

}  // namespace host::render
