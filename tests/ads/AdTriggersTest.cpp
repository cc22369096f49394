/*
 * Runs small JSON scenes, each holding one trigger component and sometimes the ad manager, against
 * the simulated ads SDK and checks which SDK calls and log lines follow. sceneWith writes the
 * scene text; a test adds it to a fresh AdsWorld, loads it, advances simulated time and then reads
 * the recorded calls. The two-scene tests put a manager only in the first scene, so they rely on
 * it and its interstitial outliving the scene change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/MyGoogleAdmobManager.h"
#include "platform/core/World.h"
#include "tests/ads/AdsTestWorld.h"

namespace {

using ads_testing::AdsWorld;
using host::ads::SdkCallKind;

std::string sceneWith(const std::string& trigger, bool withManager) {
    std::string objects = R"({"id": "trigger", "components": [{"class": ")" + trigger + R"("}]})";
    if (withManager) objects = R"({"id": "ads", "components": [{"class": "MyGoogleAdmobManager"}]}, )" + objects;
    return R"({"objects": [)" + objects + "]}";
}

TEST(AdTriggers, RequestTriggersAskForOneInterstitialWhenTheirSceneStarts) {
    for (const char* trigger : {"LoadAds", "MyAdRequests"}) {
        SCOPED_TRACE(trigger);
        AdsWorld t;
        t.addScene("Level", sceneWith(trigger, true));
        ASSERT_TRUE(t.world.loadScene("Level")) << t.world.lastSceneError();
        EXPECT_TRUE(t.callsOf(SdkCallKind::CreateInterstitial).empty()) << "acts in its start hook";
        t.runFor(2.0f);
        EXPECT_EQ(t.callsOf(SdkCallKind::CreateInterstitial).size(), 1u) << "once per scene start";
        EXPECT_EQ(t.callsOf(SdkCallKind::LoadAd).size(), 1u);
        EXPECT_TRUE(t.callsOf(SdkCallKind::Show).empty());
        EXPECT_EQ(t.handlerLines(), (std::vector<std::string>{"HandleInterstitialLoaded event received"}));
    }
}

TEST(AdTriggers, ShowTriggerShowsTheInterstitialLoadedInAnEarlierScene) {
    AdsWorld t;
    t.addScene("Level", sceneWith("LoadAds", true));
    t.addScene("Break", sceneWith("showint", false));
    ASSERT_TRUE(t.world.loadScene("Level"));
    t.runFor(1.0f);
    ASSERT_TRUE(t.world.loadScene("Break"));
    // Kept short because the expected log ends at the opened event; a further handler line would
    // fail the exact comparison below.
    t.frames(2);
    const auto shows = t.callsOf(SdkCallKind::Show);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_FALSE(shows[0].ignored);
    EXPECT_EQ(t.handlerLines(), (std::vector<std::string>{"HandleInterstitialLoaded event received",
                                                          "HandleInterstitialOpened event received"}));
}

TEST(AdTriggers, ShowTriggerBeforeTheInterstitialLoadedOnlyLogs) {
    AdsWorld t;
    t.addScene("Level", sceneWith("LoadAds", true));
    t.addScene("Break", sceneWith("showint", false));
    ASSERT_TRUE(t.world.loadScene("Level"));
    // One frame lets the start hook ask for the ad but leaves the load unfinished. A longer run
    // here would turn this into the loaded case above.
    t.frames(1);
    ASSERT_TRUE(t.world.loadScene("Break"));
    // Long enough for the load to finish, so a show that was merely put off until then would be
    // caught.
    t.runFor(5.0f);
    EXPECT_EQ(t.countLines("Interstitial is not ready yet"), 1);
    EXPECT_TRUE(t.callsOf(SdkCallKind::Show).empty());
}

TEST(AdTriggers, WithoutAManagerTheTriggersDoNothing) {
    for (const char* trigger : {"LoadAds", "MyAdRequests", "showint"}) {
        SCOPED_TRACE(trigger);
        AdsWorld t;
        t.addScene("Level", sceneWith(trigger, false));
        ASSERT_TRUE(t.world.loadScene("Level"));
        t.frames(5);
        EXPECT_EQ(MyGoogleAdmobManager::Instance(), nullptr);
        EXPECT_TRUE(t.sdk.calls().empty());
        EXPECT_TRUE(t.log->texts().empty());
    }
}

}  // namespace
