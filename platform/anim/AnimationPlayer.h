#pragma once

#include "platform/core/Component.h"

namespace host {

/// Plays the legacy animation clips of its object while enabled. The headless host has no
/// skinned meshes, so the enabled flag is all there is to it.
class AnimationPlayer : public Component {
public:
    ~AnimationPlayer() override;
};

}  // namespace host
