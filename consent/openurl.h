#pragma once

#include <optional>

#include "consent/GameLinks.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// A privacy-policy button and a button that quits the game.
class openurl : public host::Component {
public:
    /// Reads the link settings, so that no press waits on a file.
    void awake() override;

    /// Opens the game's privacy policy: the same setting NewOpenURL's OpenPPURLNow opens.
    void OpenURLNow();
    /// Quits the application and opens nothing; the store is not saved here.
    void OpenPaidApp();

    static void describe(host::TypeBuilder<openurl>& t) {
        t.operation("OpenURLNow", &openurl::OpenURLNow).operation("OpenPaidApp", &openurl::OpenPaidApp);
    }

private:
    const GameLinks& links();
    std::optional<GameLinks> links_;
};
