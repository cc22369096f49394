/*
 * Checks how the admobscene component picks the scene that follows an ad break. RouterWorld stores
 * the two preference keys, adds the possible target scenes as empty ones and then the AdBreak
 * scene with the router in it. A test enters that scene and steps frames of a chosen length, then
 * looks at the active scene and the log. The kRoutes table drives both the logging and the routing
 * test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/admobscene.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "tests/ads/AdsTestWorld.h"

namespace {

using ads_testing::AdsWorld;

// Frame times whose 32-bit sum is exactly the threshold (doubling is exact).
constexpr float kHalfWait = 1.05f;
static_assert(kHalfWait + kHalfWait == 2.1f);

const char* const kTargets[] = {"MainMenuEvo", "BigHouseEvo", "BigTownEvo", "BigCastleEvo", "BigIslandEvo", "BigBeach"};

/// The ad-break scene with its router, after the given keys were written (nullopt: absent).
struct RouterWorld : AdsWorld {
    // The keys are stored before enter() loads the scene, so the router finds them from its first
    // hook on. With targetsExist false, a load request can only end in a warning.
    RouterWorld(std::optional<int> bandera, std::optional<int> level, bool targetsExist = true) {
        if (bandera) world.prefs().setInt("BANDERA", *bandera);
        if (level) world.prefs().setInt("LEVEL", *level);
        if (targetsExist) {
            for (const char* name : kTargets) addScene(name, R"({"objects": []})");
        }
        addScene("AdBreak", R"({"objects": [{"id": "router", "components": [{"class": "admobscene"}]}]})");
    }
    // A failed ASSERT here leaves only this function, not the calling test.
    void enter() { ASSERT_TRUE(world.loadScene("AdBreak")) << world.lastSceneError(); }
    long unknownSceneWarnings() const {
        long n = 0;
        for (const auto& line : log->lines()) {
            // rfind with position 0 matches only at the start of the line, so it is a prefix test.
            if (line.level == host::LogLevel::Warning && line.text.rfind("Unknown scene", 0) == 0) ++n;
        }
        return n;
    }
};

std::string keyText(std::optional<int> v) { return v ? std::to_string(*v) : "absent"; }

struct RouteCase {
    std::optional<int> bandera;
    std::optional<int> level;
    const char* scene;  // nullptr: nothing is loaded
};

// A BANDERA other than 0 goes to the main menu whatever the level. At 0 the level decides, with 0
// and 1 sharing a scene and values outside 0 to 5 loading nothing. An absent key counts as 0.
const RouteCase kRoutes[] = {
    {1, 4, "MainMenuEvo"},
    {-1, 0, "MainMenuEvo"},
    {7, 9, "MainMenuEvo"},
    {std::nullopt, std::nullopt, "BigHouseEvo"},
    {0, 0, "BigHouseEvo"},
    {0, 1, "BigHouseEvo"},
    {0, 2, "BigTownEvo"},
    {0, 3, "BigCastleEvo"},
    {0, 4, "BigIslandEvo"},
    {0, 5, "BigBeach"},
    {0, 6, nullptr},
    {0, -1, nullptr},
    {std::nullopt, 100, nullptr},
};

TEST(AdBreakRouter, StartLogsTheKeysAsRead) {
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE("BANDERA " + keyText(c.bandera) + " LEVEL " + keyText(c.level));
        RouterWorld t(c.bandera, c.level);
        t.enter();
        t.frames(1);
        // The whole log is compared, so an extra line in the first frame fails too.
        EXPECT_EQ(t.log->texts(), (std::vector<std::string>{"BANDERA:" + std::to_string(c.bandera.value_or(0)),
                                                            "LEVEL:" + std::to_string(c.level.value_or(0))}));
    }
}

TEST(AdBreakRouter, LoadsItsSceneOnTheFirstFrameBeyondTheWait) {
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE("BANDERA " + keyText(c.bandera) + " LEVEL " + keyText(c.level));
        RouterWorld t(c.bandera, c.level);
        t.enter();
        // Two frames of 1.05 s land exactly on the 2.1 s wait, which must not be enough; one more
        // millisecond must be.
        t.frames(2, kHalfWait);
        EXPECT_EQ(t.world.activeSceneName(), "AdBreak") << "2.1 s exactly is not beyond the wait";
        t.frames(1, 0.001f);
        EXPECT_EQ(t.world.activeSceneName(), c.scene ? c.scene : "AdBreak");
        if (c.scene == nullptr) {
            // With no route the router must stay idle, so a late load is given ten more seconds to
            // show itself.
            t.runFor(10.0f);
            EXPECT_EQ(t.world.activeSceneName(), "AdBreak");
            EXPECT_NE(t.world.findObjectOfType<admobscene>(), nullptr);
        }
        EXPECT_EQ(t.unknownSceneWarnings(), 0);
    }
}

TEST(AdBreakRouter, RequestsTheLoadAgainOnEveryFrameUntilTheSceneChanges) {
    // The target scenes are missing, so every request fails with a warning and the router lives on.
    RouterWorld t(0, 2, false);
    t.enter();
    t.frames(2, kHalfWait);
    EXPECT_EQ(t.unknownSceneWarnings(), 0);
    // The wait is already reached, so each of the five frames is beyond it and must add one
    // warning.
    t.frames(5, 0.1f);
    EXPECT_EQ(t.unknownSceneWarnings(), 5);
    EXPECT_TRUE(t.log->contains("Unknown scene 'BigTownEvo'"));
}

TEST(AdBreakRouter, ATimeScaleOfZeroLeftByAnEarlierSceneIsReset) {
    RouterWorld t(1, 0);
    // At a scale of 0 scaled time stands still, and a wait measured in it would never end.
    t.world.time().setTimeScale(0.0f);
    t.enter();
    t.frames(1);
    EXPECT_EQ(t.world.time().timeScale(), 1.0f);
    // Five frames of 0.5 s make 2.5 s, enough to pass the 2.1 s wait once time runs again.
    t.frames(5, 0.5f);
    EXPECT_EQ(t.world.activeSceneName(), "MainMenuEvo");
}

}  // namespace
