#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

/// Gives its object (a camera) a second pose for screens taller than wide: a view framed for a
/// landscape screen loses what lies to its sides on a portrait one. The pose the scene sets is
/// the landscape one; the object takes whichever fits the screen in every frame, so turning the
/// device (or resizing the window) reframes the view at once.
class OrientationPose : public host::Component {
public:
    /// Position and angles (relative to the parent) on a portrait screen.
    host::Vec3 portraitPosition{0.0f, 0.0f, 0.0f};
    host::Vec3 portraitEuler{0.0f, 0.0f, 0.0f};

    void start() override;
    void update() override;

    static void describe(host::TypeBuilder<OrientationPose>& t) {
        t.field("portraitPosition", &OrientationPose::portraitPosition)
            .field("portraitEuler", &OrientationPose::portraitEuler);
    }

private:
    host::Vec3 landscapePosition_{0.0f, 0.0f, 0.0f};
    host::Quat landscapeRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool portrait_ = false;
};
