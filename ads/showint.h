#pragma once

#include "platform/core/Component.h"

/// Asks the shared ad manager to show its interstitial when its scene starts.
class showint : public host::Component {
public:
    void start() override;
};
