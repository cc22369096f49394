#pragma once

#include <cstddef>
#include <functional>

#include <nlohmann/json_fwd.hpp>

namespace host {
class World;
}

/// Version of the state document; raised whenever a member changes meaning or goes away.
constexpr int kStateDocumentSchema = 1;

/// Object paths longer than this are written as null (the object keeps its id and its parent's):
/// a deep chain of full paths would grow with the square of its depth.
constexpr std::size_t kMaxPathBytes = 4096;

/// One JSON document of the whole live game: scene, clock and device; every live object with
/// its transform and components (fields as a scene file writes them, plus what the host keeps
/// for each); the GUI draw list of the last repaint pass; the store, the global variables, the
/// on-screen keyboard and the requests in flight. Null when `stopped` says so partway.
nlohmann::json stateDocument(const host::World& world, const std::function<bool()>& stopped = {});

/// Writes whole numbers held as floating point as integers (12, not 12.0), and non-finite ones
/// as the strings "inf", "-inf" and "nan", everywhere in `j`.
void tidyNumbers(nlohmann::json& j);
