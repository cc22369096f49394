#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tcf {

/// The game's consent-string settings, read from the resource file settings/tcf.json. The
/// defaults here equal the shipped file, so a missing or broken file changes nothing.
struct TcfSettings {
    /// What one choice of the personalised-ads toggle grants.
    struct Grant {
        std::set<int> purposes;
        std::set<int> vendors;
    };

    /// A placeholder (the largest value the field holds): a published game must use the CMP id
    /// it registers with the framework's operator.
    int cmpId = 4095;
    int cmpVersion = 1;
    int consentScreen = 1;
    int vendorListVersion = 1;
    std::string consentLanguage = "EN";
    /// A placeholder: the country of the publisher's legislation of reference.
    std::string publisherCC = "AA";
    bool purposeOneTreatment = false;
    bool useNonStandardTexts = false;
    std::set<int> disclosedVendors{755};
    /// The ad network's vendor id: its consent decides the consent-mode signals.
    int adNetworkVendor = 755;
    Grant personalisedAdsAllowed{{1, 2, 3, 4, 7, 9, 10}, {755}};
    Grant personalisedAdsRefused{{1, 2, 7, 9, 10}, {755}};
    /// Purposes never granted to a player who has not given the answer 16 or older.
    std::set<int> withheldUnder16{3, 4};

    /// The file's text; nullopt with a reason in `error` when it is not valid. Absent members
    /// keep their defaults; an unknown member is an error, so a misspelt one is not ignored.
    static std::optional<TcfSettings> parse(std::string_view json, std::string& error);
};

}  // namespace tcf
