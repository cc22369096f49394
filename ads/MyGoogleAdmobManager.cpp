/*
 * Keeps one ad manager alive across scenes and runs banners and interstitials through the mobile
 * ads SDK. A request first drops the ad it replaces, then checks the stored consent state, creates
 * the new ad, subscribes the log handlers and only then loads it. Preferences are consulted at
 * each request, so a consent decision counts from the next request on and does not alter an ad
 * that is already loaded. Showing an interstitial is a separate, later step that works only once
 * the ad reports itself loaded.
 */
#include "ads/MyGoogleAdmobManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "consent/ConsentKeys.h"
#include "consent/tcf/TcfKeys.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequestBuilder.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/MobileAdsSdk.h"
#include "platform/ads/RequestConfigurationBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"

using host::ads::AdEventArgs;
using host::ads::AdFailedToLoadEventArgs;

// Set in awake() and not reset anywhere in this class, so Instance() relies on the Ref giving null
// once the manager is gone.
host::Ref<MyGoogleAdmobManager> MyGoogleAdmobManager::_instance;

namespace {

// The lambda captures the manager by reference, so the returned subscription must not outlive it;
// keeping the subscriptions in the manager's own arrays ties the two lifetimes together.
template <class Args>
host::ads::Subscription bind(host::ads::AdEvent<Args>& event, MyGoogleAdmobManager& manager,
                             void (MyGoogleAdmobManager::*handler)(const void*, const Args&)) {
    // A destroyed manager waits for its memory to be released at frame end; it hears nothing more.
    return event.subscribe([&manager, handler](const void* sender, const Args& args) {
        if (manager.isAlive()) (manager.*handler)(sender, args);
    });
}

}  // namespace

void MyGoogleAdmobManager::awake() {
    // An empty reference lets the first manager through, and the comparison keeps a repeated
    // awake() on that same manager from destroying its own object.
    if (_instance && _instance.get() != this) {
        // The first manager of the run stays; this duplicate takes its whole object with it.
        world().destroy(gameObject());
        // Leaving here keeps the duplicate from taking over _instance and from being marked to
        // survive scene loads.
        return;
    }
    _instance = this;
    world().dontDestroyOnLoad(gameObject());
}

void MyGoogleAdmobManager::start() {
    host::ads::MobileAdsSdk& sdk = world().ads();
    sdk.setiOSAppPauseOnBackground(true);
    // appId is read at this moment; changing the field afterwards does not reach the SDK through
    // this class.
    sdk.initialize(appId);
}

void MyGoogleAdmobManager::RequestBanner() {
    // The old banner goes before the consent check, so a refused request leaves the manager with
    // no banner rather than with the previous one.
    DestroyMMBanner();
    if (!mayRequestAds()) return;
    bannerView = world().ads().createBanner(bannerAdUnitId, host::ads::AdSize::SmartBanner, host::ads::AdPosition::Top);
    if (!bannerView) return;
    // Subscribed before loadAd(), so that no load result can arrive unheard. The list fills all
    // five slots of the array; one more event needs a larger Subscriptions type.
    bannerSubscriptions_ = {
        bind(bannerView->OnAdLoaded, *this, &MyGoogleAdmobManager::HandleAdLoaded),
        bind(bannerView->OnAdFailedToLoad, *this, &MyGoogleAdmobManager::HandleAdFailedToLoad),
        bind(bannerView->OnAdOpening, *this, &MyGoogleAdmobManager::HandleAdOpened),
        bind(bannerView->OnAdClosed, *this, &MyGoogleAdmobManager::HandleAdClosed),
        bind(bannerView->OnAdLeavingApplication, *this, &MyGoogleAdmobManager::HandleAdLeftApplication),
    };
    bannerView->loadAd(CreateAdRequest());
}

void MyGoogleAdmobManager::DestroyMMBanner() {
    if (!bannerView) return;
    bannerView->destroy();
    // Dropped, so that no later request destroys the same native banner a second time.
    bannerView.reset();
    for (auto& s : bannerSubscriptions_) s.reset();
}

void MyGoogleAdmobManager::RequestInterstitial() {
    // Even a loaded interstitial that was not shown yet is thrown away, so two requests in a row
    // start the load again instead of keeping the first ad.
    if (interstitial) {
        interstitial->destroy();
        interstitial.reset();
        for (auto& s : interstitialSubscriptions_) s.reset();
    }
    // A refusal here, or a null ad below, leaves interstitial empty, and ShowInterstitial() then
    // does no more than log.
    if (!mayRequestAds()) return;
    interstitial = world().ads().createInterstitial(interstitialAdUnitId);
    if (!interstitial) return;
    interstitialSubscriptions_ = {
        bind(interstitial->OnAdLoaded, *this, &MyGoogleAdmobManager::HandleInterstitialLoaded),
        bind(interstitial->OnAdFailedToLoad, *this, &MyGoogleAdmobManager::HandleInterstitialFailedToLoad),
        bind(interstitial->OnAdOpening, *this, &MyGoogleAdmobManager::HandleInterstitialOpened),
        bind(interstitial->OnAdClosed, *this, &MyGoogleAdmobManager::HandleInterstitialClosed),
        bind(interstitial->OnAdLeavingApplication, *this, &MyGoogleAdmobManager::HandleInterstitialLeftApplication),
    };
    interstitial->loadAd(CreateAdRequest());
}

void MyGoogleAdmobManager::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        return;
    }
    log().info("Interstitial is not ready yet");
}

// All three conditions must hold to block a request. With a stored 0, or no stored flag, ads may
// be requested without a string; with 1 and an empty string the request stops; with 1 and a
// non-empty string it goes ahead, because a refusal is a decision too and is handled while the
// request is built.
bool MyGoogleAdmobManager::mayRequestAds() {
    // In the consent region no request goes out before the player has decided: the framework's
    // string is the decision, and the routing marks the region with gdprApplies 1.
    const bool undecided = prefs().hasKey(tcf::TcfKeys::kGdprApplies) &&
                           prefs().getInt(tcf::TcfKeys::kGdprApplies) == 1 &&
                           prefs().getString(tcf::TcfKeys::kTcString).empty();
    if (undecided) log().info("No ad requested: the player has not decided on consent yet");
    return !undecided;
}

host::ads::AdRequest MyGoogleAdmobManager::CreateAdRequest() {
    const std::int32_t npa = prefs().getInt(consent_keys::kNpa);
    const std::int32_t ageGroup = prefs().getInt(consent_keys::kAgeGroup);
    // A player who cannot consent for themselves gets what a refusal gets, and the network's
    // under-age treatment on top of the age group's.
    const bool belowConsentAge = prefs().getInt(consent_keys::kBelowConsentAge) == 1;

    // Installed SDK-wide; an unknown group leaves whatever an earlier request installed.
    host::ads::RequestConfigurationBuilder configuration;
    bool configure = true;
    // Groups outside 1 to 4 switch the installation off, but the age flag below can switch it on
    // again: group 0 with belowConsentAge set installs a configuration that carries the under-age
    // tag and no rating.
    switch (ageGroup) {
        case 1:
            configuration.setMaxAdContentRating(host::ads::MaxAdContentRating::G).setTagForChildDirectedTreatment(true);
            break;
        case 2: configuration.setMaxAdContentRating(host::ads::MaxAdContentRating::PG); break;
        case 3: configuration.setMaxAdContentRating(host::ads::MaxAdContentRating::T); break;
        case 4: configuration.setMaxAdContentRating(host::ads::MaxAdContentRating::MA); break;
        default: configure = false; break;
    }
    if (belowConsentAge) {
        configuration.setTagForUnderAgeOfConsent(true);
        configure = true;
    }
    // The request is built as the argument of loadAd(), so this configuration is in place before
    // the ad starts loading.
    if (configure) world().ads().setRequestConfiguration(configuration.build());

    host::ads::AdRequestBuilder request;
    // The first two branches build the same request and differ only in what they log. The stored
    // refusal is tested first, so a player who is also below the consent age is logged as a plain
    // refusal.
    if (npa == 1) {
        log().info("NPA 1");
        request.addKeyword("game").addExtra("npa", "1");
    } else if (belowConsentAge) {
        log().info("NPA 1: below the age of digital consent");
        request.addKeyword("game").addExtra("npa", "1");
    } else {
        request.addKeyword("game");
    }
    // The consent signals go with every request once a decision wrote them.
    constexpr std::array<const char*, 4> kSignalNames{"ad_storage", "ad_user_data", "ad_personalization",
                                                      "analytics_storage"};
    // The four values go out as a set or not at all: three times "granted" and one missing value
    // leave complete false, and no signal is set. Index i pairs a stored key with its signal name,
    // so kSignalNames and kConsentMode must keep the same order.
    std::array<std::string, 4> signals;
    bool complete = true;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        signals[i] = prefs().getString(consent_keys::kConsentMode[i]);
        complete = complete && (signals[i] == "granted" || signals[i] == "denied");
    }
    if (complete) {
        for (std::size_t i = 0; i < signals.size(); ++i) request.setConsentSignal(kSignalNames[i], signals[i]);
    }
    return request.build();
}

void MyGoogleAdmobManager::HandleAdLoaded(const void*, const AdEventArgs&) {
    log().info("HandleAdLoaded event received");
}

void MyGoogleAdmobManager::HandleAdFailedToLoad(const void*, const AdFailedToLoadEventArgs& args) {
    // Nothing is retried here; the failed banner stays held until the next RequestBanner() or
    // DestroyMMBanner().
    log().info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void MyGoogleAdmobManager::HandleAdOpened(const void*, const AdEventArgs&) {
    log().info("HandleAdOpened event received");
}

void MyGoogleAdmobManager::HandleAdClosed(const void*, const AdEventArgs&) {
    log().info("HandleAdClosed event received");
}

void MyGoogleAdmobManager::HandleAdLeftApplication(const void*, const AdEventArgs&) {
    log().info("HandleAdLeftApplication event received");
}

void MyGoogleAdmobManager::HandleInterstitialLoaded(const void*, const AdEventArgs&) {
    log().info("HandleInterstitialLoaded event received");
}

void MyGoogleAdmobManager::HandleInterstitialFailedToLoad(const void*, const AdFailedToLoadEventArgs& args) {
    log().info("HandleInterstitialFailedToLoad event received with message: " + args.message);
}

void MyGoogleAdmobManager::HandleInterstitialOpened(const void*, const AdEventArgs&) {
    log().info("HandleInterstitialOpened event received");
}

void MyGoogleAdmobManager::HandleInterstitialClosed(const void*, const AdEventArgs&) {
    // Closing starts no new load, so the next interstitial needs another RequestInterstitial().
    log().info("HandleInterstitialClosed event received");
}

void MyGoogleAdmobManager::HandleInterstitialLeftApplication(const void*, const AdEventArgs&) {
    log().info("HandleInterstitialLeftApplication event received");
}
