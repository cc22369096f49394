/*
 * Adds two component types to the caller's registry, separately from registerAnimComponents(),
 * which adds only Animator.
 */
#include "platform/anim/AnimExtras.h"

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/SecondaryMotionBone.h"

namespace host {

void registerAnimExtras(TypeRegistry& registry) {
    registry.add<AnimationPlayer>("AnimationPlayer");
    registry.add<SecondaryMotionBone>("SecondaryMotionBone");
}

}  // namespace host
