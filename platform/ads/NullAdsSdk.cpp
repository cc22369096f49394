/*
 * Hands out ads that do nothing, so a caller gets an object it can call and subscribe to instead
 * of a null pointer.
 */
#include "platform/ads/NullAdsSdk.h"

namespace host::ads {

namespace {

class NullBanner final : public BannerView {
public:
    void loadAd(const AdRequest&) override {}
    void destroy() override {}
};

class NullInterstitial final : public InterstitialAd {
public:
    void loadAd(const AdRequest&) override {}
    // A caller that asks before showing therefore never gets as far as show().
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {}
};

}  // namespace

std::shared_ptr<BannerView> NullAdsSdk::createBanner(const std::string&, AdSize, AdPosition) {
    return std::make_shared<NullBanner>();
}

std::shared_ptr<InterstitialAd> NullAdsSdk::createInterstitial(const std::string&) {
    return std::make_shared<NullInterstitial>();
}

}  // namespace host::ads
