#pragma once

#include <string>

#include "consent/DefaultAddresses.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// Cross-promotion buttons: each opens the store listing of another game by the same maker.
class moregamesurl : public host::Component {
public:
    std::string tovelWorldURL = default_addresses::kTovelWorldStore;
    std::string brundaURL = default_addresses::kBrundaStore;
    std::string morvenURL = default_addresses::kMorvenStore;
    std::string tovelHouseURL = default_addresses::kTovelHouseStore;

    void OpenTovelWorldURL();
    void OpenBrundaURL();
    void OpenMorvenURL();
    void OpenTovelHouseURL();

    static void describe(host::TypeBuilder<moregamesurl>& t) {
        t.field("tovelWorldURL", &moregamesurl::tovelWorldURL)
            .field("brundaURL", &moregamesurl::brundaURL)
            .field("morvenURL", &moregamesurl::morvenURL)
            .field("tovelHouseURL", &moregamesurl::tovelHouseURL)
            .operation("OpenTovelWorldURL", &moregamesurl::OpenTovelWorldURL)
            .operation("OpenBrundaURL", &moregamesurl::OpenBrundaURL)
            .operation("OpenMorvenURL", &moregamesurl::OpenMorvenURL)
            .operation("OpenTovelHouseURL", &moregamesurl::OpenTovelHouseURL);
    }
};
