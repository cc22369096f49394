#pragma once

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdEventArgs.h"

namespace host::ads {

/// The five lifecycle events that banners and interstitials share. The sender passed to the
/// handlers is the ad itself, as a `BannerView*` or `InterstitialAd*` converted to `const void*`.
class AdEvents {
public:
    AdEvent<AdEventArgs> OnAdLoaded;
    AdEvent<AdFailedToLoadEventArgs> OnAdFailedToLoad;
    AdEvent<AdEventArgs> OnAdOpening;
    AdEvent<AdEventArgs> OnAdClosed;
    AdEvent<AdEventArgs> OnAdLeavingApplication;

protected:
    AdEvents() = default;
    ~AdEvents() = default;
};

}  // namespace host::ads
