#include "app/GameBackends.h"

#include <memory>

#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/core/World.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/prefs/PreferencesStore.h"

void installGameBackends(host::World& world, const host::ads::SimulatedAdsConfig& ads) {
    world.setHttp(std::make_unique<host::CurlHttpClient>());
    auto sdk = std::make_unique<host::ads::SimulatedAdsSdk>(ads);
    // Through the world, so that a replaced store is the one read.
    sdk->setPreferences([&world]() -> const host::PreferencesStore* { return &world.prefs(); });
    world.setAds(std::move(sdk));
}
