/*
 * Passes speed and turn values to an animator, choosing the damping time of each from the state on
 * layer 0. The parameter names are hashed once in the constructor, and Do() then works with the
 * ids.
 */
#include "gameplay/Locomotion.h"

#include <utility>

#include "platform/core/Time.h"

Locomotion::Locomotion(host::Ref<host::Animator> animator)
    : m_Animator(std::move(animator)),
      m_SpeedId(host::Animator::stringToHash("Speed")),
      m_AgularSpeedId(host::Animator::stringToHash("AngularSpeed")),
      m_DirectionId(host::Animator::stringToHash("Direction")) {}

void Locomotion::Do(float speed, float direction) {
    host::Animator* animator = m_Animator.get();
    if (animator == nullptr) return;

    const host::AnimatorStateInfo state = animator->getCurrentAnimatorStateInfo(0);
    const bool inTransition = animator->isInTransition(0);
    const bool idle = state.isName("Locomotion.Idle");
    const bool turning = state.isName("Locomotion.TurnOnSpot") || state.isName("Locomotion.PlantNTurnLeft") ||
                         state.isName("Locomotion.PlantNTurnRight");
    const bool walkRun = state.isName("Locomotion.WalkRun");

    // No damping in idle, so the first push of the stick reaches the animator at once.
    const float speedDampTime = idle ? 0.0f : m_SpeedDampTime;
    // Outside transitions and the walk/run state, the value is written undamped.
    const float angularSpeedDampTime = inTransition || walkRun ? m_AnguarSpeedDampTime : 0.0f;
    // A million seconds, not a small number: the direction stays frozen while a turn plays.
    const float directionDampTime = turning || inTransition ? 1000000.0f : 0.0f;

    const host::Time& time = animator->time();
    animator->setFloat(m_SpeedId, speed, speedDampTime, time.deltaTime());
    // The direction is taken as an angle to cover within the response time: 90 degrees over 0.2 s
    // gives 450 degrees per second.
    animator->setFloat(m_AgularSpeedId, direction / m_DirectionResponseTime, angularSpeedDampTime, time.deltaTime());
    animator->setFloat(m_DirectionId, direction, directionDampTime, time.deltaTime());
}
