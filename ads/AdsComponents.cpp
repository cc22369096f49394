/*
 * Adds five component types to the registry passed in, each under a string spelled exactly like
 * its class, which ties that name to the type.
 */
#include "ads/AdsComponents.h"

#include "ads/LoadAds.h"
#include "ads/MyAdRequests.h"
#include "ads/MyGoogleAdmobManager.h"
#include "ads/admobscene.h"
#include "ads/showint.h"
#include "platform/core/TypeRegistry.h"

void registerAdsComponents(host::TypeRegistry& registry) {
    registry.add<MyGoogleAdmobManager>("MyGoogleAdmobManager");
    registry.add<LoadAds>("LoadAds");
    registry.add<MyAdRequests>("MyAdRequests");
    registry.add<showint>("showint");
    registry.add<admobscene>("admobscene");
}
