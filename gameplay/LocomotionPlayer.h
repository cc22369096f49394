#pragma once

#include <memory>

#include "gameplay/Locomotion.h"
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

/// Feeds the stick, relative to the main camera, into the locomotion parameters of the animator
/// on the same object.
class LocomotionPlayer : public host::Component {
public:
    void start() override;
    void update() override;

protected:
    host::Ref<host::Animator> animator;

private:
    float speed = 0.0f;
    float direction = 0.0f;
    std::unique_ptr<Locomotion> locomotion;
};
