#pragma once

#include "platform/ads/MobileAdsSdk.h"
#include "platform/ads/SdkCall.h"
#include "platform/ads/SdkEvent.h"
#include "platform/ads/SimulatedAdsConfig.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {
class PreferencesStore;
}

namespace host::ads {

namespace detail {
class SimulatedAdsCore;
}

/// A headless ad network: answers loads and shows after set delays of game time, and records
/// every call it was given and every event it raised, in order.
///
/// Timing: a load or show started between two updates counts from the game time of the latest
/// update(). An answer due at time t is raised by the first update(gameTime >= t); anything
/// started during an update() waits at least for the next one.
class SimulatedAdsSdk final : public MobileAdsSdk {
public:
    /// The device preferences the SDK reads consent from, or nullptr.
    using PreferencesSource = std::function<const PreferencesStore*()>;

    SimulatedAdsSdk();
    explicit SimulatedAdsSdk(SimulatedAdsConfig config);
    ~SimulatedAdsSdk() override;
    SimulatedAdsSdk(const SimulatedAdsSdk&) = delete;
    SimulatedAdsSdk& operator=(const SimulatedAdsSdk&) = delete;

    void setiOSAppPauseOnBackground(bool pause) override;
    void initialize(const std::string& appId) override;
    void setRequestConfiguration(const RequestConfiguration& configuration) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    void update(float gameTime) override;
    AdId shownInterstitial() const override;
    bool closeInterstitial() override;
    void shownBanners(std::vector<ShownBanner>& out) const override;

    /// Applies to loads started from now on.
    void setConfig(const SimulatedAdsConfig& config);
    const SimulatedAdsConfig& config() const;

    /// The player taps an ad: a loaded banner opens, leaves the application and closes after
    /// showDuration; a showing interstitial leaves the application. False when nothing happens.
    bool clickAd(AdId id);

    const std::vector<SdkCall>& calls() const;
    const std::vector<SdkEvent>& events() const;
    void clearRecords();
    void setCallObserver(CallObserver observer) override;
    void setEventObserver(EventObserver observer) override;
    /// Where each load reads the framework's consent keys, as a real SDK reads the platform's
    /// preferences.
    void setPreferences(PreferencesSource source);

    /// The configuration in force: the last one installed, or nothing set.
    const RequestConfiguration& currentRequestConfiguration() const;
    bool initialized() const;
    const std::string& appId() const;
    bool pauseOnBackground() const;

    /// Ads created so far; their ids are 1..adCount().
    std::size_t adCount() const;
    /// The id of an ad that is still held, given the ad or an event's sender; 0 otherwise.
    AdId idOf(const void* ad) const;
    bool isDestroyed(AdId id) const;
    /// Answers and show events still to come.
    std::size_t pendingCount() const;

private:
    std::shared_ptr<detail::SimulatedAdsCore> core_;
};

}  // namespace host::ads
