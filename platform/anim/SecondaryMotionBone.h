#pragma once

#include "platform/core/Component.h"

namespace host {

/// Lets a chain of bones sway after the body's motion while enabled. The headless host has no
/// skeleton to move, so the enabled flag is all there is to it.
class SecondaryMotionBone : public Component {
public:
    ~SecondaryMotionBone() override;
};

}  // namespace host
