#pragma once

// Math types and the engine's conventions on top of GLM: left-handed world (+x right, +y up,
// +z forward), angles in degrees, 32-bit floats.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace host {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// GUI rectangle: origin top-left, y grows downward.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

inline const Quat kIdentityQuat{1.0f, 0.0f, 0.0f, 0.0f};
inline const Vec3 kForward{0.0f, 0.0f, 1.0f};
inline const Vec3 kRight{1.0f, 0.0f, 0.0f};
inline const Vec3 kUp{0.0f, 1.0f, 0.0f};

/// Rotation of `degrees` about `axis` (any length > 0); v' = q v q*.
Quat angleAxis(float degrees, Vec3 axis);

/// Euler angles (degrees) to rotation: z first, then x, then y, about fixed axes (q = qy * qx * qz).
Quat eulerToQuat(Vec3 eulerDegrees);

/// Rotation back to Euler angles, each in [0, 360).
Vec3 quatToEuler(Quat q);

/// Look rotation: z = normalize(forward), x = normalize(cross(up, z)), y = cross(z, x).
/// A zero forward gives identity; a forward parallel to up gives a finite rotation that still
/// points z along forward.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

/// Minimal-arc rotation from a to b (both normalised first). A zero vector gives identity.
/// Opposite vectors give a half turn about world up when up is perpendicular to them.
Quat fromToRotation(Vec3 from, Vec3 to);

/// Unsigned angle in degrees, 0 when either vector has (near) zero length.
float angleBetween(Vec3 a, Vec3 b);

Vec3 cross(Vec3 a, Vec3 b);
Vec3 rotate(Quat q, Vec3 v);

/// translate * rotate * scale.
Mat4 trs(Vec3 translation, Quat rotation, Vec3 scale);
/// Inverse of an affine matrix (no perspective part).
Mat4 affineInverse(const Mat4& m);
/// m * (p, 1), no perspective divide.
Vec3 transformPoint(const Mat4& m, Vec3 p);
/// m * (d, 0).
Vec3 transformDirection(const Mat4& m, Vec3 d);

/// Round to nearest, halves to even (540.5 -> 540, 541.5 -> 542, -0.5 -> 0).
float roundHalfEven(float v);
/// Linear interpolation with t clamped to [0, 1].
float lerpClamped(float a, float b, float t);

/// Same rotation within eps per component; q and -q count as equal.
bool approxEqual(Quat a, Quat b, float eps = 1e-5f);
/// Every component within eps.
bool approxEqual(Vec3 a, Vec3 b, float eps = 1e-5f);

}  // namespace host
