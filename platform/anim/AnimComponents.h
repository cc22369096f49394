#pragma once

#include "platform/core/TypeRegistry.h"

namespace host {

/// Registers the animation components ("Animator") by class name.
void registerAnimComponents(TypeRegistry& registry);

}  // namespace host
