/*
 * Each method moves the object at once to one fixed spot and facing.
 */
#include "gameplay/locator.h"

#include "platform/core/Transform.h"
#include "platform/math/Math.h"

// World position first, then the angles relative to the parent.
void locator::Piso1Seat1() {
    transform().setPosition(host::Vec3(2.972015f, -0.76f, 23.731f));
    transform().setLocalEulerAngles(host::Vec3(0.0f, 0.0f, 0.0f));
}

// The 90 degrees about Y are relative to the parent, so a turned parent changes the facing in the
// world.
void locator::SleepP2() {
    transform().setPosition(host::Vec3(-11.85f, 6.275482f, 19.08318f));
    transform().setLocalEulerAngles(host::Vec3(0.0f, 90.0f, 0.0f));
}

void locator::Cook() {
    transform().setPosition(host::Vec3(-11.71318f, -0.7805176f, 14.69918f));
    transform().setLocalEulerAngles(host::Vec3(0.0f, 90.0f, 0.0f));
}
