/*
 * Forwards each axis to the input separately, only when its held value differs from last_.
 */
#include "platform/ui/KeyAxes.h"

#include "platform/core/Input.h"

namespace host {

void KeyAxes::update(Input& input, Vec2 held) {
    if (held.x != last_.x) input.setAxis("Horizontal", held.x);
    if (held.y != last_.y) input.setAxis("Vertical", held.y);
    last_ = held;
}

}  // namespace host
