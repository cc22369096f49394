/*
 * Shows the shared manager's interstitial at scene start, if a manager is alive.
 */
#include "ads/showint.h"

#include "ads/MyGoogleAdmobManager.h"

void showint::start() {
    if (MyGoogleAdmobManager* manager = MyGoogleAdmobManager::Instance()) manager->ShowInterstitial();
}
