#pragma once

#include "platform/ads/AdRequest.h"

#include <string>
#include <utility>

namespace host::ads {

class AdRequestBuilder {
public:
    AdRequestBuilder& addKeyword(std::string keyword) {
        request_.keywords.push_back(std::move(keyword));
        return *this;
    }
    /// Appends a key/value pair; a repeated key is kept as a second pair.
    AdRequestBuilder& addExtra(std::string key, std::string value) {
        request_.extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    AdRequestBuilder& setConsentSignal(std::string name, std::string value) {
        request_.consentSignals.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

}  // namespace host::ads
