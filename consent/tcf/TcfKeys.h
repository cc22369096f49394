#pragma once

#include <set>
#include <string>
#include <string_view>

#include "consent/tcf/TcModel.h"

namespace host {
class PreferencesStore;
}

namespace tcf {

/// The framework's standard preference keys that ad SDKs read on the device.
class TcfKeys {
public:
    static constexpr std::string_view kGdprApplies = "IABTCF_gdprApplies";
    static constexpr std::string_view kTcString = "IABTCF_TCString";
    /// Purposes the policy of version 4 defines; the purpose strings are this long.
    static constexpr int kPurposeCount = 11;
    static constexpr int kSpecialFeatureCount = 2;

    /// '1' at index i-1 for each id i, '0' elsewhere, `length` characters.
    static std::string binary(const std::set<int>& ids, int length);
    /// As long as the highest id ("" for none), as the vendor strings are.
    static std::string binary(const std::set<int>& ids);

    /// Writes the string and every key derived from the model, with IABTCF_gdprApplies = 1.
    /// The store is not saved here.
    static void write(host::PreferencesStore& store, const TcModel& model, const std::string& tcString);
    /// Deletes the string and the keys derived from it, and sets IABTCF_gdprApplies = 1: the
    /// framework applies and no consent is on record.
    static void clear(host::PreferencesStore& store);
};

}  // namespace tcf
