#include "ads/admobscene.h"

#include <string>

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"

namespace {

constexpr float kWaitSeconds = 2.1f;

/// The level scene for a "LEVEL" value, or nullptr outside the table.
const char* levelScene(std::int32_t level) {
    switch (level) {
        case 0:
        case 1: return "BigHouseEvo";
        case 2: return "BigTownEvo";
        case 3: return "BigCastleEvo";
        case 4: return "BigIslandEvo";
        case 5: return "BigBeach";
        default: return nullptr;
    }
}

}  // namespace

void admobscene::start() {
    // An earlier scene may have paused the game; the ad break must run at real speed.
    world().time().setTimeScale(1.0f);
    time = 0.0f;
    tempbandera = prefs().getInt("BANDERA");
    tempscene = prefs().getInt("LEVEL");
    log().info("BANDERA:" + std::to_string(tempbandera));
    log().info("LEVEL:" + std::to_string(tempscene));
}

void admobscene::update() {
    time += world().time().deltaTime();
    if (!(time > kWaitSeconds)) return;
    // No latch: the load is asked for again every frame until the scene is replaced.
    if (tempbandera != 0) {
        world().requestSceneLoad("MainMenuEvo");
        return;
    }
    if (const char* scene = levelScene(tempscene)) world().requestSceneLoad(scene);
}
