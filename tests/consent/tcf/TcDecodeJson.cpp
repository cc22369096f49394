// Reads consent strings, one a line, and prints what the game's decoder reads in each, one JSON
// object a line, for the check against the framework's reference library.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "consent/tcf/TcString.h"

// Each input line yields one output line in the same order, so results can be paired with inputs
// by position. A string that fails to decode does not stop the loop or change the exit status, so
// a caller has to look for "error" in the objects.
int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto d = tcf::TcString::decode(line);
        // ordered_json keeps keys in the order they are added, so the assignments below fix the
        // printed order.
        nlohmann::ordered_json out;
        // An empty input line lands here too, with the error "segment 1 is empty".
        if (!d.error.empty()) {
            out["error"] = d.error;
        } else {
            const tcf::TcModel& m = d.model;
            out["version"] = m.version;
            out["created"] = m.created;
            out["lastUpdated"] = m.lastUpdated;
            out["cmpId"] = m.cmpId;
            out["cmpVersion"] = m.cmpVersion;
            out["consentScreen"] = m.consentScreen;
            out["consentLanguage"] = m.consentLanguage;
            out["vendorListVersion"] = m.vendorListVersion;
            out["policyVersion"] = m.policyVersion;
            out["isServiceSpecific"] = m.isServiceSpecific;
            out["useNonStandardTexts"] = m.useNonStandardTexts;
            out["specialFeatureOptins"] = m.specialFeatureOptIns;
            out["purposeConsents"] = m.purposeConsents;
            out["purposeLegitimateInterests"] = m.purposeLegitimateInterests;
            out["purposeOneTreatment"] = m.purposeOneTreatment;
            out["publisherCountryCode"] = m.publisherCC;
            out["vendorConsents"] = m.vendorConsents;
            out["vendorLegitimateInterests"] = m.vendorLegitimateInterests;
            // Starts as an array, so a string without restrictions prints [] and not null.
            auto restrictions = nlohmann::ordered_json::array();
            for (const auto& r : m.publisherRestrictions)
                restrictions.push_back(
                    {{"purposeId", r.purposeId}, {"restrictionType", r.restrictionType}, {"vendors", r.vendors}});
            out["publisherRestrictions"] = restrictions;
            // Null means the string has no disclosed-vendors segment, while an empty array means
            // the segment is there but names no vendor.
            out["vendorsDisclosed"] =
                m.hasDisclosedVendors ? nlohmann::ordered_json(m.disclosedVendors) : nlohmann::ordered_json();
        }
        std::cout << out.dump() << '\n';
    }
    return 0;
}
