#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// The consent panel's accept button: turns the two age answers into the stored age group and
/// saves the store. Where the panel leads afterwards is set in the scene.
class AcceptButton : public host::Component {
public:
    /// Button handler: stores "AGEGROUP", logs it and "NPA", in the consent region writes the
    /// consent string and its standard keys, and saves the preferences store.
    void CallAcceptButton();

    /// The last accept as the consent history keeps it: one JSON object ("" before the first).
    const std::string& lastRecord() const { return lastRecord_; }

    static void describe(host::TypeBuilder<AcceptButton>& t) {
        t.operation("CallAcceptButton", &AcceptButton::CallAcceptButton);
    }

private:
    std::string lastRecord_;
};
