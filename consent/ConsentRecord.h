#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace host {
class PreferencesStore;
}

/// One accept, as the consent history keeps it.
class ConsentRecord {
public:
    /// The store's record stream of the consent history.
    static constexpr std::string_view kStream = "consent";
    /// {"deviceTime", "countryCode", "toggles": {"age13", "age16", "personalisedAds"},
    /// "ageGroup", "npa", "privacyPolicy", "tcString", "language"}, read from the store as the accept
    /// left it; `language` is the tag of the language the panel was shown in.
    /// `deviceTime` is milliseconds since the epoch, written as UTC text.
    static nlohmann::ordered_json build(const host::PreferencesStore& store, std::int64_t deviceTime,
                                        std::string_view privacyPolicy, std::string_view tcString,
                                        std::string_view language = "en");
};
