#pragma once

#include "platform/ads/SimulatedAdsConfig.h"

namespace host {
class World;
}

/// The backends the game plays with, handed to the host: the network (libcurl) and the headless
/// ad network, which reads consent from the world's store as a real SDK reads the device's.
void installGameBackends(host::World& world, const host::ads::SimulatedAdsConfig& ads = {});
