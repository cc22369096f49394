/*
 * Collects SDK-wide ad settings through chained setters; a setter that is not called leaves its
 * field empty, and a repeated one overwrites.
 */
#pragma once

#include "platform/ads/RequestConfiguration.h"

namespace host::ads {

class RequestConfigurationBuilder {
public:
    RequestConfigurationBuilder& setMaxAdContentRating(MaxAdContentRating rating) {
        configuration_.maxAdContentRating = rating;
        return *this;
    }
    RequestConfigurationBuilder& setTagForChildDirectedTreatment(bool tag) {
        configuration_.tagForChildDirectedTreatment = tag;
        return *this;
    }
    RequestConfigurationBuilder& setTagForUnderAgeOfConsent(bool tag) {
        configuration_.tagForUnderAgeOfConsent = tag;
        return *this;
    }
    // Returns a copy, so later changes to the builder leave earlier results alone.
    RequestConfiguration build() const { return configuration_; }

private:
    RequestConfiguration configuration_;
};

}  // namespace host::ads
