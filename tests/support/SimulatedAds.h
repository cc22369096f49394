#pragma once

#include <memory>

#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/core/World.h"

namespace testing_support {

/// The simulated SDK as the program wires it (it reads consent from the world's store); link
/// host_ads_simulated.
inline host::ads::SimulatedAdsSdk& installSimulatedAds(host::World& world) {
    auto owned = std::make_unique<host::ads::SimulatedAdsSdk>();
    host::ads::SimulatedAdsSdk& sdk = *owned;
    sdk.setPreferences([&world]() -> const host::PreferencesStore* { return &world.prefs(); });
    world.setAds(std::move(owned));
    return sdk;
}

}  // namespace testing_support
