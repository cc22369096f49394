/*
 * Derives four granted-or-denied signals from a consent model and keeps them in the preferences
 * store, with values(), kConsentMode and read() all relying on the same field order.
 */
#include "consent/ConsentMode.h"

#include <string>

#include "consent/ConsentKeys.h"
#include "platform/prefs/PreferencesStore.h"

ConsentMode ConsentMode::fromModel(const tcf::TcModel& m, int vendor) {
    // Without the vendor the purposes count for nothing. With it, purposes 1, 3 and 4 grant
    // storage and personalisation, but not user data (needs 7) or analytics (needs 9).
    if (m.vendorConsents.count(vendor) == 0) return deniedAll();
    const auto has = [&m](int purpose) { return m.purposeConsents.count(purpose) > 0; };
    ConsentMode mode;
    mode.adStorage = has(1);
    mode.adUserData = has(1) && has(7);
    mode.adPersonalization = has(3) && has(4);
    mode.analyticsStorage = has(1) && has(9);
    return mode;
}

void ConsentMode::write(host::PreferencesStore& store) const {
    const auto v = values();
    for (std::size_t i = 0; i < v.size(); ++i)
        store.setString(consent_keys::kConsentMode[i], v[i] ? "granted" : "denied");
}

std::optional<ConsentMode> ConsentMode::read(const host::PreferencesStore& store) {
    std::array<bool, 4> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string text = store.getString(consent_keys::kConsentMode[i]);
        // One absent or altered key voids the whole set, so no caller gets a partly read state.
        if (text != "granted" && text != "denied") return std::nullopt;
        v[i] = text == "granted";
    }
    return ConsentMode{v[0], v[1], v[2], v[3]};
}

void ConsentMode::clear(host::PreferencesStore& store) {
    for (std::string_view key : consent_keys::kConsentMode) store.deleteKey(key);
}
