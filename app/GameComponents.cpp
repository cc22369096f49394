/*
 * Fills one type registry with the host's and the game's component classes, so that a played
 * session, the scene and class listings and the defaults shown for --help all work from the same
 * set.
 */
#include "app/GameComponents.h"

#include "ads/AdsComponents.h"
#include "app/SceneActions.h"
#include "consent/ConsentComponents.h"
#include "gameplay/GameplayComponents.h"
#include "gameplay/GameplayPanels.h"
#include "platform/anim/AnimComponents.h"
#include "platform/anim/AnimExtras.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Shapes.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiNavigation.h"
#include "region/RegionComponents.h"
#include "region/RegionPanels.h"

void registerAllComponents(host::TypeRegistry& registry) {
    host::registerUiControls(registry);
    host::registerUiNavigation(registry);
    host::registerUiLayout(registry);
    host::registerShapeComponents(registry);
    host::registerAnimComponents(registry);
    host::registerAnimExtras(registry);
    registerRegionComponents(registry);
    registerRegionPanels(registry);
    registerConsentComponents(registry);
    registerAdsComponents(registry);
    registerGameplayComponents(registry);
    registerGameplayPanels(registry);
    // The only class added here by name; the other groups come from their own module's function,
    // so a new component belongs there.
    registry.add<SceneActions>("SceneActions");
}
