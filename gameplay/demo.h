#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

/// The animation demo panel: three buttons that fire animator triggers, and a caption.
class demo : public host::Component {
public:
    /// Receives the triggers.
    host::Ref<host::Animator> animator;

    void onGui() override;

    static void describe(host::TypeBuilder<demo>& t) { t.field("animator", &demo::animator); }

private:
    void fire(const char* trigger);

    bool warnedNoAnimator_ = false;
};
