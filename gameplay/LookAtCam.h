#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

/// Turns its object in every frame to face the main camera.
class LookAtCam : public host::Component {
public:
    /// The world up direction used when turning toward the camera.
    host::Vec3 v{0.0f, 1.0f, 0.0f};

    void update() override;

    static void describe(host::TypeBuilder<LookAtCam>& t) { t.field("v", &LookAtCam::v); }

private:
    bool warnedNoCamera_ = false;
};
