#pragma once

#include "platform/core/TypeRegistry.h"

namespace host {

/// Registers "AnimationPlayer" and "SecondaryMotionBone" by class name.
void registerAnimExtras(TypeRegistry& registry);

}  // namespace host
