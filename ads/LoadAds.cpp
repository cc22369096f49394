/*
 * Replaces the shared manager's interstitial at scene start; without a manager nothing happens.
 */
#include "ads/LoadAds.h"

#include "ads/MyGoogleAdmobManager.h"

void LoadAds::start() {
    if (MyGoogleAdmobManager* manager = MyGoogleAdmobManager::Instance()) manager->RequestInterstitial();
}
