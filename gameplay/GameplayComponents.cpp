/*
 * Fills a type registry with the gameplay component classes, each under a text name that matches
 * its C++ class name.
 */
#include "gameplay/GameplayComponents.h"

#include "gameplay/FollowCamera.h"
#include "gameplay/GameController.h"
#include "gameplay/InputNavigator.h"
#include "gameplay/LifeBarManager.h"
#include "gameplay/LocomotionPlayer.h"
#include "gameplay/LookAtCam.h"
#include "gameplay/OrientationPose.h"
#include "gameplay/locator.h"
#include "gameplay/switchhorse.h"

// Each name is a separate string, so renaming a C++ class does not by itself change the name it is
// registered under.
void registerGameplayComponents(host::TypeRegistry& registry) {
    registry.add<GameController>("GameController");
    registry.add<LocomotionPlayer>("LocomotionPlayer");
    registry.add<LifeBarManager>("LifeBarManager");
    registry.add<locator>("locator");
    registry.add<switchhorse>("switchhorse");
    registry.add<LookAtCam>("LookAtCam");
    registry.add<InputNavigator>("InputNavigator");
    registry.add<FollowCamera>("FollowCamera");
    registry.add<OrientationPose>("OrientationPose");
}
