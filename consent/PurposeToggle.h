#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Toggle.h"

/// One purpose of the framework on the by-the-book panel's second layer, on a toggle on its own
/// object. It starts from the decision on record (off when there is none); the panel's Save
/// choices reads it.
class PurposeToggle : public host::Component {
public:
    int purpose = 1;

    void start() override;
    /// Whether the player chose the purpose.
    bool chosen() const;

    static void describe(host::TypeBuilder<PurposeToggle>& t) { t.field("purpose", &PurposeToggle::purpose); }

private:
    host::Ref<host::Toggle> m_Toggle;
};
