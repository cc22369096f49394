#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace host {
class World;
}

/// On the consent panel's object: when the panel comes up it applies the consent settings. With
/// askAgain "when-needed" a start with a valid decision on record goes on to `nextScene` without
/// the panel; with style "by-the-book" the panel gives way to `byTheBookPanel`.
class ConsentGate : public host::Component {
public:
    /// The start of a run (the first scene), where askAgain applies; not the privacy choices.
    bool atStart = false;
    host::Ref<host::GameObject> byTheBookPanel;
    std::string nextScene = "Menu";

    void awake() override;

    /// "" when the decision on record is valid now (a string younger than 13 months, made under
    /// the policy version, vendor-list version, purposes and privacy policy in force), else why
    /// not.
    static std::string whyAskAgain(host::World& world);
    /// What the decision was made under, as ConsentString stores it beside the string.
    static std::string basisInForce(host::World& world);

    static void describe(host::TypeBuilder<ConsentGate>& t) {
        t.field("atStart", &ConsentGate::atStart)
            .field("byTheBookPanel", &ConsentGate::byTheBookPanel)
            .field("nextScene", &ConsentGate::nextScene);
    }
};
