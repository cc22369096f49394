#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tcf {

/// A purpose's restriction on some vendors, set by the publisher.
struct PublisherRestriction {
    int purposeId = 0;
    /// 0 not allowed, 1 consent required, 2 legitimate interest required.
    int restrictionType = 0;
    std::set<int> vendors;

    bool operator==(const PublisherRestriction&) const = default;
};

/// What a consent string says: the core segment and the disclosed-vendors segment.
struct TcModel {
    int version = 2;
    /// Deciseconds since the Unix epoch.
    std::int64_t created = 0;
    std::int64_t lastUpdated = 0;
    int cmpId = 0;
    int cmpVersion = 0;
    int consentScreen = 0;
    /// Two upper-case letters.
    std::string consentLanguage = "EN";
    int vendorListVersion = 0;
    int policyVersion = 4;
    bool isServiceSpecific = true;
    bool useNonStandardTexts = false;
    /// Ids from 1: special features 1 to 12, purposes 1 to 24, vendors 1 to 65535.
    std::set<int> specialFeatureOptIns;
    std::set<int> purposeConsents;
    std::set<int> purposeLegitimateInterests;
    bool purposeOneTreatment = false;
    /// Two upper-case letters.
    std::string publisherCC = "AA";
    std::set<int> vendorConsents;
    std::set<int> vendorLegitimateInterests;
    std::vector<PublisherRestriction> publisherRestrictions;
    bool hasDisclosedVendors = true;
    std::set<int> disclosedVendors;
    /// Decoding only: the types of other segments present, which are not read.
    std::vector<int> otherSegments;

    bool operator==(const TcModel&) const = default;
};

}  // namespace tcf
