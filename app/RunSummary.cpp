/*
 * Builds the closing line of a run from the world's clock, scene and store.
 */
#include "app/RunSummary.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/text/FloatChars.h"

std::string runSummary(const host::World& world, long long frames, const std::string& prefsPath,
                       const std::string& eventsPath) {
    // Milliseconds, written as JSON writes numbers: 12, not 12.000001.
    const double seconds = std::round(world.time().timeAsDouble() * 1000.0) / 1000.0;
    char number[32];
    // Only the characters up to `end` are used below, so the buffer needs no terminating zero.
    const auto end = host::toChars(number, number + sizeof number, seconds).ptr;
    std::string line =
        "sceneplay: ran " + std::string(world.activeSceneName().empty() ? "no scene" : world.activeSceneName());
    line +=
        " (last scene), " + std::to_string(frames) + " frames, " + std::string(number, end) + " s of game time; store ";
    // Reports the outcome of the latest save, so the line has to be built after the run's last
    // one.
    line += prefsPath + (world.prefs().lastSaveOk() ? " saved" : " NOT saved");
    line += "; events " + (eventsPath.empty() ? std::string("not written") : eventsPath);
    return line;
}
