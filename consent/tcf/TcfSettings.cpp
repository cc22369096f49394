/*
 * Reads the consent settings from JSON and accepts them whole or not at all. Small checkers each
 * validate one value and throw Invalid on a bad one; parse() dispatches members to them by name,
 * then tests the rules that span several members, and turns a throw into the error text. Invalid
 * therefore stays inside this code, and callers see only an empty optional.
 */
#include "consent/tcf/TcfSettings.h"

#include <nlohmann/json.hpp>

namespace tcf {

namespace {

using nlohmann::json;

struct Invalid {
    std::string what;
};

int integerIn(const json& v, const std::string& name, int low, int high) {
    // The type is tested first, and the range on 64 bits before narrowing: 4294967298 cut to 32
    // bits would pass as 2.
    if (!v.is_number_integer() || v.get<std::int64_t>() < low || v.get<std::int64_t>() > high)
        throw Invalid{name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
    return v.get<int>();
}

std::string letters(const json& v, const std::string& name) {
    // Anything but a string becomes an empty one, so the length test rejects it with the same
    // message.
    std::string s = v.is_string() ? v.get<std::string>() : std::string();
    if (s.size() != 2 || s[0] < 'A' || s[0] > 'Z' || s[1] < 'A' || s[1] > 'Z')
        throw Invalid{name + " must be two upper-case letters"};
    return s;
}

bool boolean(const json& v, const std::string& name) {
    if (!v.is_boolean()) throw Invalid{name + " must be true or false"};
    return v.get<bool>();
}

std::set<int> ids(const json& v, const std::string& name, int high) {
    if (!v.is_array()) throw Invalid{name + " must be a list of ids"};
    std::set<int> out;
    // Repeated ids collapse in the set without an error; one bad entry rejects the list.
    for (const json& item : v) out.insert(integerIn(item, name + " entries", 1, high));
    return out;
}

TcfSettings::Grant grant(const json& v, const std::string& name) {
    if (!v.is_object()) throw Invalid{name + " must be an object with purposes and vendors"};
    TcfSettings::Grant g;
    for (const auto& [key, value] : v.items()) {
        if (key == "purposes") {
            g.purposes = ids(value, name + ".purposes", 24);
        } else if (key == "vendors") {
            g.vendors = ids(value, name + ".vendors", 65535);
        } else {
            // Rejecting unknown names keeps a misspelt "vendor" from passing as a grant without
            // vendors.
            throw Invalid{"unknown member " + name + "." + key};
        }
    }
    return g;
}

void checkDisclosed(const TcfSettings& s, const TcfSettings::Grant& g, const std::string& name) {
    // Needs the complete disclosed list, so it may only run once all members are read.
    for (int v : g.vendors) {
        if (s.disclosedVendors.count(v) == 0)
            throw Invalid{name + " grants vendor " + std::to_string(v) + ", which disclosedVendors does not list"};
    }
}

}  // namespace

std::optional<TcfSettings> TcfSettings::parse(std::string_view text, std::string& error) {
    // With exceptions off, malformed text comes back as a discarded value, which the next test
    // catches along with arrays and plain values.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    TcfSettings s;
    try {
        // Members may come in any order, and one left out keeps its default. The upper limits
        // match the field widths in TcString::encode(): 63 is the largest 6-bit value, 4095 the
        // largest for 12 bits and 65535 for 16.
        for (const auto& [key, v] : doc.items()) {
            if (key == "about") continue;  // free text for the maker
            if (key == "cmpId") {
                s.cmpId = integerIn(v, key, 2, 4095);  // 0 and 1 are no CMP's id
            } else if (key == "cmpVersion") {
                s.cmpVersion = integerIn(v, key, 0, 4095);
            } else if (key == "consentScreen") {
                s.consentScreen = integerIn(v, key, 0, 63);
            } else if (key == "vendorListVersion") {
                s.vendorListVersion = integerIn(v, key, 0, 4095);
            } else if (key == "consentLanguage") {
                s.consentLanguage = letters(v, key);
            } else if (key == "publisherCC") {
                s.publisherCC = letters(v, key);
            } else if (key == "purposeOneTreatment") {
                s.purposeOneTreatment = boolean(v, key);
            } else if (key == "useNonStandardTexts") {
                s.useNonStandardTexts = boolean(v, key);
            } else if (key == "disclosedVendors") {
                s.disclosedVendors = ids(v, key, 65535);
            } else if (key == "adNetworkVendor") {
                s.adNetworkVendor = integerIn(v, key, 1, 65535);
            } else if (key == "personalisedAdsAllowed") {
                s.personalisedAdsAllowed = grant(v, key);
            } else if (key == "personalisedAdsRefused") {
                s.personalisedAdsRefused = grant(v, key);
            } else if (key == "withheldUnder16") {
                s.withheldUnder16 = ids(v, key, 24);
            } else {
                throw Invalid{"unknown member " + key};
            }
        }
        // Waits until after the loop because adNetworkVendor may precede the list it is checked
        // against. It also runs when either member is absent, on the default then in place.
        if (s.disclosedVendors.count(s.adNetworkVendor) == 0)
            throw Invalid{"adNetworkVendor " + std::to_string(s.adNetworkVendor) + " is not in disclosedVendors"};
        checkDisclosed(s, s.personalisedAdsAllowed, "personalisedAdsAllowed");
        checkDisclosed(s, s.personalisedAdsRefused, "personalisedAdsRefused");
    } catch (const Invalid& e) {
        // The partly filled settings are dropped here; on success error is left untouched.
        error = e.what;
        return std::nullopt;
    }
    return s;
}

}  // namespace tcf
