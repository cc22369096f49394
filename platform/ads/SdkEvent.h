#pragma once

#include "platform/ads/AdTypes.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace host::ads {

enum class SdkEventKind { Loaded, FailedToLoad, Opening, Closed, LeavingApplication };

/// One event the simulated SDK raised, whether or not anyone was subscribed.
struct SdkEvent {
    SdkEventKind kind = SdkEventKind::Loaded;
    AdId adId = 0;
    AdFormat format = AdFormat::Banner;
    /// Game time of the update() that raised it.
    float time = 0.0f;
    /// FailedToLoad only.
    std::string message;
};

std::string_view toString(SdkEventKind kind);
/// {"event":"failedToLoad","ad":1,"format":"banner","time":0.5,"message":"No fill"}
nlohmann::ordered_json toJson(const SdkEvent& event);
/// toJson as one compact line.
std::string toString(const SdkEvent& event);

}  // namespace host::ads
