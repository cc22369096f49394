#pragma once

#include <nlohmann/json_fwd.hpp>

namespace host {
class World;
}

/// Version of the state document; raised whenever a member changes meaning or goes away.
constexpr int kStateDocumentSchema = 1;

/// One JSON document of the whole live game: scene, clock and device; every live object with
/// its transform and components (fields as a scene file writes them, plus what the host keeps
/// for each); the GUI draw list of the last repaint pass; the store, the global variables, the
/// on-screen keyboard and the requests in flight.
nlohmann::json stateDocument(const host::World& world);

/// Writes whole numbers held as floating point as integers (12, not 12.0), everywhere in `j`.
void tidyNumbers(nlohmann::json& j);
