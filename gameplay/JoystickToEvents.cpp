/*
 * Rotates the stick vector by the camera's horizontal heading and measures it against the root's
 * facing: the angle gives the size of the turn, the cross product its side.
 */
#include "gameplay/JoystickToEvents.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

void JoystickToEvents::Do(host::Transform& root, host::Transform& camera, float& speed, float& direction) {
    const host::Vec3 R = root.forward();

    const host::Input& input = root.gameObject().world().input();
    const float h = input.getAxis("Horizontal");
    const float v = input.getAxis("Vertical");
    const host::Vec3 S(h, 0.0f, v);

    // Not renormalised: the from-to rotation normalises its arguments itself.
    host::Vec3 P = camera.forward();
    // Dropping the height keeps the camera's pitch out of the heading.
    P.y = 0.0f;
    const host::Quat Q = host::fromToRotation(host::kForward, P);
    const host::Vec3 M = host::rotate(Q, S);

    speed = std::clamp(glm::length(host::Vec2(h, v)), 0.0f, 1.0f);

    if (speed > 0.01f) {
        const host::Vec3 A = host::cross(R, M);
        const float alpha = host::angleBetween(R, M);
        direction = alpha / 180.0f;
        // With root and camera both facing +Z, stick right gives 90 degrees and a positive A.y, so
        // 0.5; stick left gives -0.5.
        if (A.y < 0.0f) direction = -direction;
    } else {
        direction = 0.0f;
    }
}
