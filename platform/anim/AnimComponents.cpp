/*
 * Ties the Animator class to a name in the caller's registry.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"

namespace host {

void registerAnimComponents(TypeRegistry& registry) { registry.add<Animator>("Animator"); }

}  // namespace host
