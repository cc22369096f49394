/*
 * Takes world points into camera space, where z is the depth ahead, and from there to screen
 * pixels. fromWorld fills the view from the main camera, and worldToScreen rejects points nearer
 * than the near plane before project divides by their depth.
 */
#include "platform/render/CameraView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace host::render {

namespace {
constexpr float kPi = 3.14159265358979f;
}

Vec3 CameraView::toCamera(Vec3 world) const { return host::rotate(inverseRotation, world - position); }

// At 1280x720 and 60 degrees f is about 1.732, so (0, 0, 5) lands on (640, 360) and (0, 1, 1.732)
// on the top row.
Vec2 CameraView::project(Vec3 c) const {
    const float f = 1.0f / std::tan(verticalFov * 0.5f * kPi / 180.0f);
    const float aspect = width / height;
    const float nx = f / aspect * c.x / c.z;
    const float ny = f * c.y / c.z;
    return {(nx + 1.0f) * 0.5f * width, (1.0f - ny) * 0.5f * height};
}

bool CameraView::worldToScreen(Vec3 world, Vec2& out) const {
    const Vec3 c = toCamera(world);
    if (c.z < nearPlane) return false;
    out = project(c);
    return true;
}

// Projects a level point 900 units ahead at the default far plane. Looking straight up or down
// leaves no level direction, and the row stays at the bottom edge.
float CameraView::horizon() const {
    Vec3 ahead = host::rotate(glm::conjugate(inverseRotation), kForward);
    ahead.y = 0.0f;
    float row = height;
    if (glm::dot(ahead, ahead) > 1e-6f) {
        Vec2 p;
        if (worldToScreen(position + glm::normalize(ahead) * farPlane * 0.9f, p)) row = std::clamp(p.y, 0.0f, height);
    }
    return row;
}

bool CameraView::fromWorld(const World& world, float width, float height, CameraView& out) {
    GameObject* camera = world.mainCamera();
    if (camera == nullptr || width <= 0.0f || height <= 0.0f) return false;
    out.position = camera->transform().position();
    out.inverseRotation = glm::conjugate(camera->transform().rotation());
    out.width = width;
    out.height = height;
    return true;
}

}  // namespace host::render
