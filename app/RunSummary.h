#pragma once

#include <string>

namespace host {
class World;
}

/// The line written on standard error at the end of a run: the last scene, the frames and game
/// time run, the store file and whether it was saved, the events file.
std::string runSummary(const host::World& world, long long frames, const std::string& prefsPath,
                       const std::string& eventsPath);
