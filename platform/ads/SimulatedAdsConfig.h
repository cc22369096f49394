#pragma once

#include <string>

namespace host::ads {

/// How the simulated ad network answers. Each load takes the values in force when it starts.
struct SimulatedAdsConfig {
    /// Served raises loaded, Failed raises failed-to-load with failureMessage, Silent never answers.
    enum Fill { Served, Failed, Silent } fill = Served;
    std::string failureMessage = "No fill";
    /// Game seconds from a load to its answer. Negative values count as 0.
    float loadDelay = 0.5f;
    /// Game seconds from showing an interstitial (or opening a clicked banner) to its closed event.
    float showDuration = 3.0f;
};

}  // namespace host::ads
