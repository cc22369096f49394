#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/ads/AdEventArgs.h"
#include "platform/ads/AdEvents.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

/// The game's single way to the mobile ads SDK: one shared instance that survives scene loads,
/// initialises the SDK and builds every request from the stored consent state.
class MyGoogleAdmobManager : public host::Component {
public:
    /// The shared manager, or nullptr when none is alive.
    static MyGoogleAdmobManager* Instance() { return _instance.get(); }

    void awake() override;
    void start() override;

    /// Destroys the current banner, if any, and loads a new one at the top of the screen.
    void RequestBanner();
    /// Destroys the current banner, if any; afterwards the manager holds none.
    void DestroyMMBanner();
    /// Destroys the current interstitial, if any, and loads a new one in the background.
    void RequestInterstitial();
    /// Shows the interstitial when it has loaded; otherwise logs that it is not ready.
    void ShowInterstitial();

    void HandleAdLoaded(const void* sender, const host::ads::AdEventArgs& args);
    void HandleAdFailedToLoad(const void* sender, const host::ads::AdFailedToLoadEventArgs& args);
    void HandleAdOpened(const void* sender, const host::ads::AdEventArgs& args);
    void HandleAdClosed(const void* sender, const host::ads::AdEventArgs& args);
    void HandleAdLeftApplication(const void* sender, const host::ads::AdEventArgs& args);
    void HandleInterstitialLoaded(const void* sender, const host::ads::AdEventArgs& args);
    void HandleInterstitialFailedToLoad(const void* sender, const host::ads::AdFailedToLoadEventArgs& args);
    void HandleInterstitialOpened(const void* sender, const host::ads::AdEventArgs& args);
    void HandleInterstitialClosed(const void* sender, const host::ads::AdEventArgs& args);
    void HandleInterstitialLeftApplication(const void* sender, const host::ads::AdEventArgs& args);

    // Account settings; the defaults are the ad network's public test identifiers.
    std::string appId = "ca-app-pub-3940256099942544~3347511713";
    std::string bannerAdUnitId = "ca-app-pub-3940256099942544/6300978111";
    std::string interstitialAdUnitId = "ca-app-pub-3940256099942544/1033173712";

    static void describe(host::TypeBuilder<MyGoogleAdmobManager>& t) {
        t.field("appId", &MyGoogleAdmobManager::appId)
            .field("bannerAdUnitId", &MyGoogleAdmobManager::bannerAdUnitId)
            .field("interstitialAdUnitId", &MyGoogleAdmobManager::interstitialAdUnitId)
            .operation("RequestBanner", &MyGoogleAdmobManager::RequestBanner)
            .operation("DestroyMMBanner", &MyGoogleAdmobManager::DestroyMMBanner)
            .operation("RequestInterstitial", &MyGoogleAdmobManager::RequestInterstitial)
            .operation("ShowInterstitial", &MyGoogleAdmobManager::ShowInterstitial);
    }

private:
    using Subscriptions = std::array<host::ads::Subscription, 5>;

    host::ads::AdRequest CreateAdRequest();
    /// False (logged) in the consent region before the player has decided.
    bool mayRequestAds();

    static host::Ref<MyGoogleAdmobManager> _instance;

    std::shared_ptr<host::ads::BannerView> bannerView;
    std::shared_ptr<host::ads::InterstitialAd> interstitial;
    // Declared after the ads they listen to, so they end first.
    Subscriptions bannerSubscriptions_;
    Subscriptions interstitialSubscriptions_;
};
