#pragma once

#include <string>

#include "platform/ads/SimulatedAdsConfig.h"

namespace host {
class World;
}

/// The backends the game plays with in a browser: the browser's fetch for the network and the
/// headless ad network, as on the desktop. With an `offlineCountry` the geolocation GET of
/// `offlineUrl` is answered inside the page, as the desktop's loopback responder answers it, and
/// nothing else reaches the network.
void installBrowserBackends(host::World& world, const host::ads::SimulatedAdsConfig& ads,
                            const std::string& offlineCountry, const std::string& offlineUrl);
