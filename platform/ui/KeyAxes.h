#pragma once

#include "platform/math/Math.h"

namespace host {

class Input;

/// The Horizontal and Vertical axes as the keys held set them, passed on only when they changed
/// since the last update: an axis set otherwise (a script) holds until the player touches the
/// keys.
class KeyAxes {
public:
    void update(Input& input, Vec2 held);

private:
    Vec2 last_{0.0f};
};

}  // namespace host
