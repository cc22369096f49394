#include "gameplay/LocomotionPlayer.h"

#include "gameplay/JoystickToEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

void LocomotionPlayer::start() {
    animator = gameObject().getComponent<host::Animator>();
    locomotion = std::make_unique<Locomotion>(animator);
}

void LocomotionPlayer::update() {
    // A missing animator or camera skips the frame silently; speed and direction keep their values.
    if (!animator || locomotion == nullptr) return;
    host::GameObject* camera = world().mainCamera();
    if (camera == nullptr) return;

    JoystickToEvents::Do(transform(), camera->transform(), speed, direction);
    locomotion->Do(speed * 6.0f, direction * 180.0f);
}
