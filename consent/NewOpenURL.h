#pragma once

#include <string>

#include "consent/DefaultAddresses.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// The policy links beside the consent controls, and a button that closes the game.
class NewOpenURL : public host::Component {
public:
    /// The game's privacy policy page.
    std::string privacyPolicyURL = default_addresses::kPrivacyPolicy;
    /// The game's terms of use.
    std::string termsURL = default_addresses::kTerms;
    /// The ad network operator's privacy policy.
    std::string adNetworkPrivacyURL = default_addresses::kAdNetworkPrivacy;
    /// The game engine vendor's privacy policy.
    std::string engineVendorPrivacyURL = default_addresses::kEngineVendorPrivacy;

    void OpenPPURLNow();
    void OpenEulaURLNow();
    void GooglePPURLNow();
    void VantorPPURLNow();
    /// Quits the application; the store is not saved here.
    void CloseAppNow();

    static void describe(host::TypeBuilder<NewOpenURL>& t) {
        t.field("privacyPolicyURL", &NewOpenURL::privacyPolicyURL)
            .field("termsURL", &NewOpenURL::termsURL)
            .field("adNetworkPrivacyURL", &NewOpenURL::adNetworkPrivacyURL)
            .field("engineVendorPrivacyURL", &NewOpenURL::engineVendorPrivacyURL)
            .operation("OpenPPURLNow", &NewOpenURL::OpenPPURLNow)
            .operation("OpenEulaURLNow", &NewOpenURL::OpenEulaURLNow)
            .operation("GooglePPURLNow", &NewOpenURL::GooglePPURLNow)
            .operation("VantorPPURLNow", &NewOpenURL::VantorPPURLNow)
            .operation("CloseAppNow", &NewOpenURL::CloseAppNow);
    }
};
