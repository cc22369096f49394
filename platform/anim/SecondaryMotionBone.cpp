/*
 * Only the destructor is defined here, out of line; everything else comes from Component.
 */
#include "platform/anim/SecondaryMotionBone.h"

namespace host {

SecondaryMotionBone::~SecondaryMotionBone() = default;

}  // namespace host
