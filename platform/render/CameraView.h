#pragma once

#include "platform/math/Math.h"

namespace host {
class World;
}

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
    bool operator==(const CameraView&) const = default;

    /// Camera-space point (z ahead) of a world point.
    Vec3 toCamera(Vec3 world) const;
    /// Screen point of a camera-space point with z > 0.
    Vec2 project(Vec3 cameraPoint) const;
    /// Screen point of a world point; false when it is behind the near plane.
    bool worldToScreen(Vec3 world, Vec2& out) const;
    /// Screen row of the horizon (clamped to the screen): the sky above it, the floor below.
    float horizon() const;
    /// The main camera of the world at that screen size; false when there is none.
    static bool fromWorld(const World& world, float width, float height, CameraView& out);
};

}  // namespace host::render
