/*
 * The main camera is looked up afresh on every update, so a switch of camera is followed.
 */
#include "gameplay/LookAtCam.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

void LookAtCam::update() {
    host::GameObject* camera = world().mainCamera();
    if (camera == nullptr) {
        if (!warnedNoCamera_) {
            warnedNoCamera_ = true;
            log().warning("LookAtCam: no main camera; the object keeps its rotation");
        }
        return;
    }
    // Cleared once a camera is found, so a later loss is reported again.
    warnedNoCamera_ = false;
    transform().lookAt(camera->transform(), v);
}
