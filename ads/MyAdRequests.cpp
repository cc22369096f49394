/*
 * Requests a fresh interstitial at scene start, provided a shared manager is alive.
 */
#include "ads/MyAdRequests.h"

#include "ads/MyGoogleAdmobManager.h"

void MyAdRequests::start() {
    if (MyGoogleAdmobManager* manager = MyGoogleAdmobManager::Instance()) manager->RequestInterstitial();
}
