#pragma once

#include "platform/ads/AdTypes.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RequestConfiguration.h"
#include "platform/ads/SdkCall.h"
#include "platform/ads/SdkEvent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // What the player sees of the ads, for a host that draws them itself. An SDK that draws
    // its own ads shows nothing here.
    struct ShownBanner {
        AdId id = 0;
        AdSize size = AdSize::SmartBanner;
        AdPosition position = AdPosition::Top;
    };
    /// The interstitial on show (opened, not yet closed, not destroyed), or 0.
    virtual AdId shownInterstitial() const { return 0; }
    /// The player taps the close button of the interstitial on show: it closes as on a phone,
    /// its closed event raised from the next update. False when none is on show.
    virtual bool closeInterstitial() { return false; }
    /// Replaces `out` with the banners on show (loaded, not destroyed), in creation order.
    virtual void shownBanners(std::vector<ShownBanner>& out) const { out.clear(); }

    // The calls made and the events raised, as records, for a host that keeps a log of them. An
    // SDK that keeps no records never calls the observers.
    using CallObserver = std::function<void(const SdkCall&)>;
    using EventObserver = std::function<void(const SdkEvent&)>;
    /// Called with each call record as it is made.
    virtual void setCallObserver(CallObserver) {}
    /// Called with each event record just before the ad's subscribers get the event.
    virtual void setEventObserver(EventObserver) {}

protected:
    MobileAdsSdk() = default;
    MobileAdsSdk(const MobileAdsSdk&) = default;
    MobileAdsSdk& operator=(const MobileAdsSdk&) = default;
};

}  // namespace host::ads
