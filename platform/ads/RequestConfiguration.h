#pragma once

#include "platform/ads/AdTypes.h"

#include <optional>

namespace host::ads {

/// The SDK-wide settings applied to every later request. A field that is empty was not set,
/// which is not the same as set to a default.
struct RequestConfiguration {
    std::optional<MaxAdContentRating> maxAdContentRating;
    std::optional<bool> tagForChildDirectedTreatment;
    /// The user is below the age of consent of their country (the network's under-age treatment).
    std::optional<bool> tagForUnderAgeOfConsent;

    bool operator==(const RequestConfiguration&) const = default;
};

}  // namespace host::ads
