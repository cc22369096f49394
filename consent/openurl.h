#pragma once

#include <string>

#include "consent/DefaultAddresses.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// A privacy-policy button and a button that quits the game.
class openurl : public host::Component {
public:
    /// The game's privacy policy page (the same page as NewOpenURL's).
    std::string privacyPolicyURL = default_addresses::kPrivacyPolicy;

    void OpenURLNow();
    /// Quits the application and opens nothing; the store is not saved here.
    void OpenPaidApp();

    static void describe(host::TypeBuilder<openurl>& t) {
        t.field("privacyPolicyURL", &openurl::privacyPolicyURL)
            .operation("OpenURLNow", &openurl::OpenURLNow)
            .operation("OpenPaidApp", &openurl::OpenPaidApp);
    }
};
