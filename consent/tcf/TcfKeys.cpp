/*
 * Mirrors a consent model into flat preferences, with id sets spelled as strings of '0' and '1'.
 * write() and clear() have to agree on the consent keys: one that write() gained and clear() did
 * not would outlive a withdrawn consent.
 */
#include "consent/tcf/TcfKeys.h"

#include <algorithm>

#include "platform/prefs/PreferencesStore.h"

namespace tcf {

namespace {
// Every purpose of the policy, and any higher one the model holds.
int purposeLength(const std::set<int>& ids) {
    // {1, 3} gives 11 characters and {1, 12} gives 12, so a high purpose is not cut off.
    return ids.empty() ? TcfKeys::kPurposeCount : std::max(TcfKeys::kPurposeCount, *ids.rbegin());
}
}  // namespace

std::string TcfKeys::binary(const std::set<int>& ids, int length) {
    std::string out(static_cast<std::size_t>(length), '0');
    for (int id : ids) {
        // Ids outside the length are dropped silently: with length 2, special feature 3 leaves no
        // trace.
        if (id >= 1 && id <= length) out[static_cast<std::size_t>(id - 1)] = '1';
    }
    return out;
}

// {2, 5} becomes "01001".
std::string TcfKeys::binary(const std::set<int>& ids) { return binary(ids, ids.empty() ? 0 : *ids.rbegin()); }

void TcfKeys::write(host::PreferencesStore& store, const TcModel& m, const std::string& tcString) {
    store.setInt("IABTCF_CmpSdkID", m.cmpId);
    store.setInt("IABTCF_CmpSdkVersion", m.cmpVersion);
    store.setInt("IABTCF_PolicyVersion", m.policyVersion);
    store.setInt(kGdprApplies, 1);
    store.setString("IABTCF_PublisherCC", m.publisherCC);
    store.setInt("IABTCF_PurposeOneTreatment", m.purposeOneTreatment ? 1 : 0);
    store.setInt("IABTCF_UseNonStandardTexts", m.useNonStandardTexts ? 1 : 0);
    store.setString(kTcString, tcString);
    store.setString("IABTCF_VendorConsents", binary(m.vendorConsents));
    store.setString("IABTCF_VendorLegitimateInterests", binary(m.vendorLegitimateInterests));
    store.setString("IABTCF_PurposeConsents", binary(m.purposeConsents, purposeLength(m.purposeConsents)));
    store.setString("IABTCF_PurposeLegitimateInterests",
                    binary(m.purposeLegitimateInterests, purposeLength(m.purposeLegitimateInterests)));
    store.setString("IABTCF_SpecialFeaturesOptIns", binary(m.specialFeatureOptIns, kSpecialFeatureCount));
}

void TcfKeys::clear(host::PreferencesStore& store) {
    // Only keys that carry the player's decision go; those write() set for the CMP, policy version
    // and publisher stay.
    for (const char* key :
         {"IABTCF_TCString", "IABTCF_VendorConsents", "IABTCF_VendorLegitimateInterests", "IABTCF_PurposeConsents",
          "IABTCF_PurposeLegitimateInterests", "IABTCF_SpecialFeaturesOptIns"}) {
        store.deleteKey(key);
    }
    store.setInt(kGdprApplies, 1);
}

}  // namespace tcf
