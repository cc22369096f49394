#pragma once

#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/core/Ref.h"

/// Writes "Speed", "AngularSpeed" and "Direction" on an animator, damped by the current state.
class Locomotion {
private:
    host::Ref<host::Animator> m_Animator;
    std::int32_t m_SpeedId;
    std::int32_t m_AgularSpeedId;
    std::int32_t m_DirectionId;

public:
    /// Seconds; speed damping outside the idle state.
    float m_SpeedDampTime = 0.1f;
    /// Seconds; angular-speed damping during transitions and in the walk/run state.
    float m_AnguarSpeedDampTime = 0.25f;
    /// Seconds; divides the direction into an angular speed.
    float m_DirectionResponseTime = 0.2f;

    /// The animator may be empty; Do then writes nothing.
    explicit Locomotion(host::Ref<host::Animator> animator);

    /// `speed` 0 to 6; `direction` in degrees, -180 to 180.
    void Do(float speed, float direction);
};
