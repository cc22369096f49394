#pragma once

#include <optional>

#include "consent/GameLinks.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// The policy links beside the consent controls, and a button that closes the game. The
/// addresses are the game's link settings (GameLinks).
class NewOpenURL : public host::Component {
public:
    /// Reads the link settings, so that no press waits on a file.
    void awake() override;

    void OpenPPURLNow();
    void OpenEulaURLNow();
    void GooglePPURLNow();
    void VantorPPURLNow();
    /// Quits the application; the store is not saved here.
    void CloseAppNow();

    static void describe(host::TypeBuilder<NewOpenURL>& t) {
        t.operation("OpenPPURLNow", &NewOpenURL::OpenPPURLNow)
            .operation("OpenEulaURLNow", &NewOpenURL::OpenEulaURLNow)
            .operation("GooglePPURLNow", &NewOpenURL::GooglePPURLNow)
            .operation("VantorPPURLNow", &NewOpenURL::VantorPPURLNow)
            .operation("CloseAppNow", &NewOpenURL::CloseAppNow);
    }

private:
    const GameLinks& links();
    std::optional<GameLinks> links_;
};
