#pragma once

#include "platform/ads/AdTypes.h"

#include <optional>

namespace host::ads {

/// The SDK-wide settings applied to every later request. A field that is empty was not set,
/// which is not the same as set to a default.
struct RequestConfiguration {
    std::optional<MaxAdContentRating> maxAdContentRating;
    std::optional<bool> tagForChildDirectedTreatment;

    bool operator==(const RequestConfiguration&) const = default;
};

}  // namespace host::ads
