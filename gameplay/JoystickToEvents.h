#pragma once

namespace host {
class Transform;
}

/// Turns the stick into a speed and a signed turning direction relative to the camera.
class JoystickToEvents {
public:
    /// `speed` = stick length clamped to 0..1; `direction` = angle from root's facing to the stick
    /// direction seen from the camera, / 180, negative to the left (straight behind gives +1).
    static void Do(host::Transform& root, host::Transform& camera, float& speed, float& direction);
};
