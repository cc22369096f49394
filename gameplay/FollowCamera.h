#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

/// Keeps its object (a camera) at a fixed offset in world space from a target, so the view
/// follows the player wherever it walks or is put, without turning with it: the on-foot
/// controls move the player along the world's axes, and a view that turned would turn them.
class FollowCamera : public host::Component {
public:
    /// What the camera follows; nothing moves once it is gone.
    host::Ref<host::GameObject> target;
    /// From the target to the camera, in world units.
    host::Vec3 offset{0.0f, 2.0f, -5.0f};

    void start() override { follow(); }
    void update() override { follow(); }

    static void describe(host::TypeBuilder<FollowCamera>& t) {
        t.field("target", &FollowCamera::target).field("offset", &FollowCamera::offset);
    }

private:
    void follow();
};
