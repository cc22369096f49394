#include "app/GameComponents.h"

#include "ads/AdsComponents.h"
#include "app/SceneActions.h"
#include "consent/ConsentComponents.h"
#include "gameplay/GameplayComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiNavigation.h"
#include "region/RegionComponents.h"

void registerAllComponents(host::TypeRegistry& registry) {
    host::registerUiControls(registry);
    host::registerUiNavigation(registry);
    host::registerAnimComponents(registry);
    registerRegionComponents(registry);
    registerConsentComponents(registry);
    registerAdsComponents(registry);
    registerGameplayComponents(registry);
    registry.add<SceneActions>("SceneActions");
}
