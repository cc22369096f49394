#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// The consent panel's accept button: turns the two age answers into the stored age group and
/// saves the store. Where the panel leads afterwards is set in the scene.
class AcceptButton : public host::Component {
public:
    /// Button handler: stores "AGEGROUP", logs it and "NPA", saves the preferences store.
    void CallAcceptButton();

    static void describe(host::TypeBuilder<AcceptButton>& t) {
        t.operation("CallAcceptButton", &AcceptButton::CallAcceptButton);
    }
};
