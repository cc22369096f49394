#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace host {

namespace {

constexpr double kRadToDeg = 57.295779513082320876798154814105;

// Below this a vector is treated as having no direction.
constexpr float kTinyLengthSq = 1e-12f;

// Angle in degrees folded into [0, 360) after the cast to float (359.99999 would round up to 360).
float wrapDegrees(double degrees) {
    double w = std::fmod(degrees, 360.0);
    if (w < 0.0) w += 360.0;
    float f = static_cast<float>(w);
    if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
    return f;
}

}  // namespace

Quat angleAxis(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Quat eulerToQuat(Vec3 eulerDegrees) {
    const Quat qx = angleAxis(eulerDegrees.x, kRight);
    const Quat qy = angleAxis(eulerDegrees.y, kUp);
    const Quat qz = angleAxis(eulerDegrees.z, kForward);
    return qy * qx * qz;
}

Vec3 quatToEuler(Quat q) {
    // For q = qy * qx * qz (half angles x', y', z'):
    //   (w + x, y - z) = (cos x' + sin x') * (cos(y' - z'), sin(y' - z'))
    //   (w - x, y + z) = (cos x' - sin x') * (cos(y' + z'), sin(y' + z'))
    // Reading the angles from these two pairs stays well conditioned right up to x = +-90,
    // where one pair vanishes and only y - z (or y + z) is defined.
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const double n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n == 0.0 || !std::isfinite(n)) return Vec3(0.0f);
    const double pc = (w + x) / n, ps = (y - z) / n;
    const double mc = (w - x) / n, ms = (y + z) / n;
    const double a = std::hypot(pc, ps);
    const double b = std::hypot(mc, ms);

    const double ex = 2.0 * std::atan2(a, b) * kRadToDeg - 90.0;
    double ey = 0.0;
    double ez = 0.0;
    // At the poles the free angle goes to z = 0 so that the answer is stable.
    constexpr double kPole = 1e-6;
    if (b < kPole) {
        ey = 2.0 * std::atan2(ps, pc) * kRadToDeg;
    } else if (a < kPole) {
        ey = 2.0 * std::atan2(ms, mc) * kRadToDeg;
    } else {
        const double diff = 2.0 * std::atan2(ps, pc) * kRadToDeg;  // y - z
        const double sum = 2.0 * std::atan2(ms, mc) * kRadToDeg;   // y + z
        ey = (sum + diff) * 0.5;
        ez = (sum - diff) * 0.5;
    }
    return Vec3(wrapDegrees(ex), wrapDegrees(ey), wrapDegrees(ez));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    if (glm::dot(forward, forward) < kTinyLengthSq) return kIdentityQuat;
    const Vec3 zAxis = glm::normalize(forward);
    // Up scaled to a largest component of 1: the parallel test below must not depend on its
    // length, and very short or very long ups must neither underflow nor overflow.
    const float upMax = std::max({std::fabs(up.x), std::fabs(up.y), std::fabs(up.z)});
    if (!(upMax > 0.0f) || !std::isfinite(upMax)) return fromToRotation(kForward, zAxis);
    const Vec3 u = up / upMax;
    const Vec3 side = glm::cross(u, zAxis);
    // Up parallel to forward: no side axis; tilt forward onto the direction instead.
    if (glm::dot(side, side) < 1e-10f * glm::dot(u, u)) return fromToRotation(kForward, zAxis);
    const Vec3 xAxis = glm::normalize(side);
    const Vec3 yAxis = glm::cross(zAxis, xAxis);
    const glm::mat3 basis(xAxis, yAxis, zAxis);
    return glm::normalize(glm::quat_cast(basis));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    if (glm::dot(from, from) < kTinyLengthSq || glm::dot(to, to) < kTinyLengthSq) return kIdentityQuat;
    const Vec3 a = glm::normalize(from);
    const Vec3 b = glm::normalize(to);
    const float d = glm::dot(a, b);
    // No shortcut near d = 1: the half-way formula below stays exact for tiny arcs.
    if (d <= -1.0f + 1e-6f) {
        // Half turn: about world up when possible, else about up's part perpendicular to a,
        // else (a along up) about world right.
        Vec3 axis = kUp - glm::dot(kUp, a) * a;
        if (glm::dot(axis, axis) < 1e-6f) axis = kRight - glm::dot(kRight, a) * a;
        axis = glm::normalize(axis);
        return Quat(0.0f, axis.x, axis.y, axis.z);
    }
    const Vec3 c = glm::cross(a, b);
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

float angleBetween(Vec3 a, Vec3 b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    const float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

Vec3 cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }

Vec3 rotate(Quat q, Vec3 v) { return q * v; }

Mat4 trs(Vec3 translation, Quat rotation, Vec3 scale) {
    return glm::translate(Mat4(1.0f), translation) * glm::mat4_cast(rotation) * glm::scale(Mat4(1.0f), scale);
}

Mat4 affineInverse(const Mat4& m) { return glm::affineInverse(m); }

Vec3 transformPoint(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); }

Vec3 transformDirection(const Mat4& m, Vec3 d) { return Vec3(m * Vec4(d, 0.0f)); }

float roundHalfEven(float v) {
    if (!std::isfinite(v)) return v;
    float r = std::round(v);  // halves away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5f) r = 2.0f * std::round(v * 0.5f);
    return r == 0.0f ? 0.0f : r;
}

float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

bool approxEqual(Quat a, Quat b, float eps) {
    auto close = [&](float sign) {
        return std::fabs(a.w - sign * b.w) <= eps && std::fabs(a.x - sign * b.x) <= eps &&
               std::fabs(a.y - sign * b.y) <= eps && std::fabs(a.z - sign * b.z) <= eps;
    };
    return close(1.0f) || close(-1.0f);
}

bool approxEqual(Vec3 a, Vec3 b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

}  // namespace host
