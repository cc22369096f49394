#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "consent/tcf/TcModel.h"

namespace host {
class PreferencesStore;
}

/// The four consent signals ad SDKs read besides the framework's string, each granted or
/// denied, derived from the string's purposes as the ad network reads them.
struct ConsentMode {
    /// Purpose 1 (store and access information on the device).
    bool adStorage = false;
    /// Purposes 1 and 7 (measure advertising performance).
    bool adUserData = false;
    /// Purposes 3 and 4 (a personalised advertising profile, and ads selected by it).
    bool adPersonalization = false;
    /// Purposes 1 and 9 (understand audiences through statistics).
    bool analyticsStorage = false;

    /// The signals' own names, in the order of the fields.
    static constexpr std::array<std::string_view, 4> kNames{"ad_storage", "ad_user_data", "ad_personalization",
                                                            "analytics_storage"};

    /// Without consent for `vendor` (the ad network) nothing is granted.
    static ConsentMode fromModel(const tcf::TcModel& model, int vendor);
    static ConsentMode deniedAll() { return {}; }

    std::array<bool, 4> values() const { return {adStorage, adUserData, adPersonalization, analyticsStorage}; }
    /// Writes the four keys ("granted" or "denied"); the store is not saved here.
    void write(host::PreferencesStore& store) const;
    /// The stored signals; nullopt unless all four keys hold "granted" or "denied".
    static std::optional<ConsentMode> read(const host::PreferencesStore& store);
    static void clear(host::PreferencesStore& store);

    bool operator==(const ConsentMode&) const = default;
};
