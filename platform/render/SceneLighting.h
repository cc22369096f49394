#pragma once

#include <algorithm>

#include "platform/math/Math.h"

namespace host::render {

/// The 3D view's light and colours, the same for every backend. Toward the key light (from
/// above, left and in front of a camera looking along +z) and a weaker fill from the other
/// side, so no face seen from any side is left black.
struct SceneLighting {
    inline static const Vec3 kKeyLight = glm::normalize(Vec3(-0.4f, 0.85f, -0.35f));
    inline static const Vec3 kFillLight = glm::normalize(Vec3(0.5f, 0.3f, 0.8f));
    static constexpr float kAmbient = 0.32f;
    static constexpr float kKey = 0.58f;
    static constexpr float kFill = 0.4f;
    inline static const Vec4 kSkyTop{0.20f, 0.33f, 0.52f, 1.0f};
    inline static const Vec4 kSkyHorizon{0.62f, 0.74f, 0.86f, 1.0f};
    inline static const Vec4 kFloor{0.30f, 0.34f, 0.33f, 1.0f};
    inline static const Vec4 kEmpty{0.07f, 0.08f, 0.11f, 1.0f};
    inline static const Vec4 kGridLine{1.0f, 1.0f, 1.0f, 0.16f};
    static constexpr float kGridStep = 2.0f;
    static constexpr float kGridReach = 60.0f;
    /// Sphere and capsule tessellation: around, and pole to pole.
    static constexpr int kSegments = 24;
    static constexpr int kRings = 12;

    /// The brightness of a face with that unit normal.
    static float light(Vec3 normal) {
        return std::min(1.0f, kAmbient + kKey * std::max(0.0f, glm::dot(normal, kKeyLight)) +
                                  kFill * std::max(0.0f, glm::dot(normal, kFillLight)));
    }
};

}  // namespace host::render
