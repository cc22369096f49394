#pragma once

#include "platform/core/Component.h"

/// Asks the shared ad manager for an interstitial when its scene starts.
class LoadAds : public host::Component {
public:
    void start() override;
};
