#pragma once

#include "platform/ads/MobileAdsSdk.h"

namespace host::ads {

/// An SDK without an ad network, the host's own until the program installs one: every call is
/// taken, no ad ever loads and no event is raised.
class NullAdsSdk final : public MobileAdsSdk {
public:
    void setiOSAppPauseOnBackground(bool) override {}
    void initialize(const std::string&) override {}
    void setRequestConfiguration(const RequestConfiguration&) override {}
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    void update(float) override {}
};

}  // namespace host::ads
