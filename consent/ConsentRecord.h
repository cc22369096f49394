#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "consent/ConsentString.h"

namespace host {
class PreferencesStore;
class World;
}  // namespace host

/// One accept, as the consent history keeps it.
class ConsentRecord {
public:
    /// The store's record stream of the consent history.
    static constexpr std::string_view kStream = "consent";
    /// {"deviceTime", "countryCode", "toggles": {"age13", "age16", "personalisedAds"},
    /// "ageGroup", "npa", "privacyPolicy", "tcString", "reason", "provenAge", "consentAge",
    /// "belowConsentAge", "language"}, read from the store as the decision left it, and "noConsentBecause"
    /// for a player below the age of digital consent. `deviceTime` is milliseconds since the
    /// epoch, written as UTC text; `language` is the tag of the language the panel was shown in.
    static nlohmann::ordered_json build(const host::PreferencesStore& store, std::int64_t deviceTime,
                                        std::string_view privacyPolicy, std::string_view tcString,
                                        const ConsentString::Choices& choices, std::string_view language = "en");
    /// Builds the record of a decision just written, with the privacy policy in force, and
    /// queues it for the next save. Returns it as one line of JSON.
    static std::string append(host::World& world, std::string_view tcString, const ConsentString::Choices& choices);
};
