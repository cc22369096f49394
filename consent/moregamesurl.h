#pragma once

#include <optional>

#include "consent/GameLinks.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// Cross-promotion buttons: each opens the store listing of another game by the same maker, as
/// the game's link settings (GameLinks) give it.
class moregamesurl : public host::Component {
public:
    /// Reads the link settings, so that no press waits on a file.
    void awake() override;

    void OpenTovelWorldURL();
    void OpenBrundaURL();
    void OpenMorvenURL();
    void OpenTovelHouseURL();

    static void describe(host::TypeBuilder<moregamesurl>& t) {
        t.operation("OpenTovelWorldURL", &moregamesurl::OpenTovelWorldURL)
            .operation("OpenBrundaURL", &moregamesurl::OpenBrundaURL)
            .operation("OpenMorvenURL", &moregamesurl::OpenMorvenURL)
            .operation("OpenTovelHouseURL", &moregamesurl::OpenTovelHouseURL);
    }

private:
    const GameLinks& links();
    std::optional<GameLinks> links_;
};
