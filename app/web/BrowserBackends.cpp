/*
 * Fills a world's network and ad slots, moving both objects into it; the ad network's preferences
 * callback holds that world by reference.
 */
#include "app/web/BrowserBackends.h"

#include <memory>

#include "app/OfflineGeoAnswer.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/core/World.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/web/FetchHttpClient.h"

void installBrowserBackends(host::World& world, const host::ads::SimulatedAdsConfig& ads,
                            const std::string& offlineCountry, const std::string& offlineUrl) {
    auto http = std::make_unique<host::web::FetchHttpClient>();
    // Scripted before the move below, which leaves `http` null. An empty country scripts nothing,
    // so `offlineUrl` then gets no canned answer.
    if (!offlineCountry.empty()) http->script(offlineUrl, host::HttpScript::answer(offlineGeoAnswer(offlineCountry)));
    world.setHttp(std::move(http));
    auto sdk = std::make_unique<host::ads::SimulatedAdsSdk>(ads);
    // Through the world, so that a replaced store is the one read.
    sdk->setPreferences([&world]() -> const host::PreferencesStore* { return &world.prefs(); });
    world.setAds(std::move(sdk));
}
