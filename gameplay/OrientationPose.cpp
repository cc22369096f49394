/*
 * Keeps the pose found at start and swaps between it and the portrait pose.
 */
#include "gameplay/OrientationPose.h"

#include "platform/core/Device.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

void OrientationPose::start() {
    landscapePosition_ = transform().localPosition();
    landscapeRotation_ = transform().localRotation();
    // False matches the pose just captured, so the update() call below applies the portrait pose
    // at once on a tall screen.
    portrait_ = false;
    update();
}

void OrientationPose::update() {
    const host::Screen& screen = world().screen();
    const bool portrait = screen.height > screen.width;
    // The pose is written only when the orientation changes; a square screen counts as landscape.
    if (portrait == portrait_) return;
    portrait_ = portrait;
    transform().setLocalPosition(portrait ? portraitPosition : landscapePosition_);
    if (portrait) {
        transform().setLocalEulerAngles(portraitEuler);
    } else {
        transform().setLocalRotation(landscapeRotation_);
    }
}
