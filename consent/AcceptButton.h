#pragma once

#include <optional>
#include <set>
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
    /// The by-the-book panel's Reject all: refuses every purpose that needs consent ("NPA" 1),
    /// then saves as an accept does.
    void CallRejectAllButton();
    /// The by-the-book panel's Save choices: records exactly the purposes ticked on its second
    /// layer ("NPA" 1 unless they allow personalised ads), then saves as an accept does.
    void CallSaveChoicesButton();

    /// The panel asks the country's age as one question (ConsentAgeQuestion).
    bool askedAge = false;

    /// The last accept as the consent history keeps it: one JSON object ("" before the first).
    const std::string& lastRecord() const { return lastRecord_; }

    static void describe(host::TypeBuilder<AcceptButton>& t) {
        t.field("askedAge", &AcceptButton::askedAge)
            .operation("CallAcceptButton", &AcceptButton::CallAcceptButton)
            .operation("CallRejectAllButton", &AcceptButton::CallRejectAllButton)
            .operation("CallSaveChoicesButton", &AcceptButton::CallSaveChoicesButton);
    }

private:
    /// The accept's steps: the age group and its log lines, the string with `purposes` (none:
    /// the personalised-ads toggle's grant), the history record and the save.
    void decide(std::optional<std::set<int>> purposes, const char* reason);

    std::string lastRecord_;
};
