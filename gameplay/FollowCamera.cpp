/*
 * Start and update share one step that reads the target's current world position.
 */
#include "gameplay/FollowCamera.h"

#include "platform/core/Transform.h"

void FollowCamera::follow() {
    if (host::GameObject* followed = target.get()) transform().setPosition(followed->transform().position() + offset);
}
