#pragma once

#include "platform/ads/AdRequest.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/RequestConfiguration.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::ads {

enum class SdkCallKind {
    SetiOSAppPauseOnBackground,
    Initialize,
    SetRequestConfiguration,
    CreateBanner,
    CreateInterstitial,
    LoadAd,
    IsLoaded,
    Show,
    Destroy,
    /// destroy() on an ad that was already destroyed.
    DestroyAgain,
};

/// One thing the game told the simulated SDK. Only the fields of its kind are filled.
struct SdkCall {
    SdkCallKind kind = SdkCallKind::Initialize;
    /// The ad the call concerns; 0 for the SDK-wide calls.
    AdId adId = 0;
    std::optional<AdFormat> format;
    /// Game time of the latest update() before the call.
    float time = 0.0f;
    /// Initialize.
    std::string appId;
    /// SetiOSAppPauseOnBackground: the value given. IsLoaded: the answer.
    bool flag = false;
    /// SetRequestConfiguration.
    RequestConfiguration configuration;
    /// LoadAd.
    AdRequest request;
    /// LoadAd: the framework's consent keys in the device preferences when the request was made
    /// (IABTCF_TCString, IABTCF_gdprApplies); empty when absent or when the SDK has no store.
    std::optional<std::string> tcString;
    std::optional<std::int32_t> gdprApplies;
    /// Whether the SDK could read the device preferences at all.
    bool readConsent = false;
    /// CreateBanner, CreateInterstitial.
    std::string adUnitId;
    /// CreateBanner.
    AdSize size = AdSize::SmartBanner;
    AdPosition position = AdPosition::Top;
    /// The SDK did nothing with it: a load or show on a destroyed ad, a show of an ad that has
    /// not loaded, a second destroy.
    bool ignored = false;
};

std::string_view toString(SdkCallKind kind);

nlohmann::ordered_json toJson(const RequestConfiguration& configuration);
nlohmann::ordered_json toJson(const AdRequest& request);
/// {"call":"loadAd","ad":2,"format":"interstitial","time":0.5,"keywords":["game"],...}
nlohmann::ordered_json toJson(const SdkCall& call);
/// toJson as one compact line.
std::string toString(const SdkCall& call);

}  // namespace host::ads
