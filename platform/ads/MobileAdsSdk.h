#pragma once

#include "platform/ads/AdTypes.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RequestConfiguration.h"

#include <memory>
#include <string>

namespace host::ads {

/// The mobile ads SDK as the game sees it. Every event of every ad is delivered on the main
/// thread from update(), never inside the call that caused it.
class MobileAdsSdk {
public:
    virtual ~MobileAdsSdk() = default;

    /// iOS only: pause the app while it is in the background. Other platforms ignore it.
    virtual void setiOSAppPauseOnBackground(bool pause) = 0;
    virtual void initialize(const std::string& appId) = 0;
    /// Replaces the whole SDK-wide configuration; fields left empty are then not set.
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;

    /// Called by the frame loop once per frame with the current game time; raises due events.
    virtual void update(float gameTime) = 0;

protected:
    MobileAdsSdk() = default;
    MobileAdsSdk(const MobileAdsSdk&) = default;
    MobileAdsSdk& operator=(const MobileAdsSdk&) = default;
};

}  // namespace host::ads
