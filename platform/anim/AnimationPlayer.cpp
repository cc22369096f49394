/*
 * Defines the destructor out of line; the class adds no state.
 */
#include "platform/anim/AnimationPlayer.h"

namespace host {

AnimationPlayer::~AnimationPlayer() = default;

}  // namespace host
