/*
 * Checks the ad manager against a simulated ads SDK that records the calls it gets and answers
 * from the frame loop. Tests write consent values to the preferences, call the manager's methods
 * directly or by name, and step time so that answers can arrive. They then compare three records:
 * the SDK's calls with their arguments, the log, and a timeline that holds SDK calls and log lines
 * in one order. Numbers such as #1 in the timeline tell the created ads apart. A manager must have
 * had one frame to initialise the SDK, so tests step one before they request ads.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/MyGoogleAdmobManager.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/RequestConfiguration.h"
#include "platform/ads/SimulatedAdsConfig.h"
#include "platform/core/World.h"
#include "platform/prefs/PreferencesStore.h"
#include "tests/ads/AdsTestWorld.h"

namespace {

using ads_testing::AdsWorld;
using host::ads::AdRequest;
using host::ads::MaxAdContentRating;
using host::ads::RequestConfiguration;
using host::ads::SdkCallKind;

// Builds an expected configuration. The child tag stays unset unless given, and an unset tag
// differs from false.
RequestConfiguration rating(MaxAdContentRating r, std::optional<bool> childDirected = std::nullopt) {
    RequestConfiguration c;
    c.maxAdContentRating = r;
    c.tagForChildDirectedTreatment = childDirected;
    return c;
}

// The plain request, and the same one with the npa extra that asks for non-personalised ads.
const AdRequest kGame{{"game"}, {}, {}};
const AdRequest kGameNpa{{"game"}, {{"npa", "1"}}, {}};

/// A manager that has started (SDK initialised) with the records cleared.
struct ManagerFixture : ::testing::Test {
    AdsWorld t;
    MyGoogleAdmobManager* manager = nullptr;

    // One frame runs the start hook. Its calls and log lines are then cleared, so a test's records
    // begin with its own first request and its first ad is #1.
    void SetUp() override {
        manager = &t.addManager();
        t.frames(1);
        t.sdk.clearRecords();
        t.timeline->entries.clear();
        t.log->clear();
    }
    // Calls a method of the manager by its name through the world, so a name the world cannot
    // resolve fails the test here.
    void op(const char* name) { ASSERT_TRUE(t.world.invoke(*manager, name)) << name; }
};

TEST(AdManagerStart, SetsThePauseOptionThenInitialisesWithTheTestAppId) {
    AdsWorld fresh;
    // Adding the manager must not touch the SDK yet; the first frame does.
    fresh.addManager();
    EXPECT_TRUE(fresh.sdk.calls().empty()) << "initialisation waits for the start hook";
    fresh.frames(1);
    ASSERT_EQ(fresh.timeline->entries, (std::vector<std::string>{"setiOSAppPauseOnBackground", "initialize"}));
    // The timeline gives only the order of the calls. The arguments are checked in the SDK's own
    // records, which follow the same order.
    EXPECT_TRUE(fresh.sdk.calls()[0].flag);
    EXPECT_EQ(fresh.sdk.calls()[1].appId, "ca-app-pub-3940256099942544~3347511713");
    fresh.frames(5);
    EXPECT_EQ(fresh.sdk.calls().size(), 2u) << "initialised once";
}

// The three identifiers differ from one another and from the defaults, so a field that is ignored
// or swapped with another shows up.
TEST(AdManagerSettings, IdentifiersComeFromTheSceneFields) {
    AdsWorld t;
    t.addScene("Boot", R"({"objects": [{"id": "ads", "components": [{"class": "MyGoogleAdmobManager", "fields": {
        "appId": "ca-app-pub-1111111111111111~2222222222",
        "bannerAdUnitId": "ca-app-pub-1111111111111111/3333333333",
        "interstitialAdUnitId": "ca-app-pub-1111111111111111/4444444444"}}]}]})");
    ASSERT_TRUE(t.world.loadScene("Boot")) << t.world.lastSceneError();
    t.frames(1);
    MyGoogleAdmobManager* m = MyGoogleAdmobManager::Instance();
    ASSERT_NE(m, nullptr);
    m->RequestBanner();
    m->RequestInterstitial();
    EXPECT_EQ(t.sdk.appId(), "ca-app-pub-1111111111111111~2222222222");
    ASSERT_EQ(t.callsOf(SdkCallKind::CreateBanner).size(), 1u);
    EXPECT_EQ(t.callsOf(SdkCallKind::CreateBanner)[0].adUnitId, "ca-app-pub-1111111111111111/3333333333");
    ASSERT_EQ(t.callsOf(SdkCallKind::CreateInterstitial).size(), 1u);
    EXPECT_EQ(t.callsOf(SdkCallKind::CreateInterstitial)[0].adUnitId, "ca-app-pub-1111111111111111/4444444444");
}

// --- Requests built from the stored consent state --------------------------------------------

struct ConsentCase {
    std::optional<int> npa;  // nullopt: key absent
    std::optional<int> ageGroup;
    std::optional<RequestConfiguration> configuration;  // nullopt: no configuration call
    AdRequest request;
};

// Only an NPA of exactly 1 adds the extra; 2 and -1 act like 0. Age groups 1 to 4 give the ratings
// G, PG, T and MA, and only group 1 is tagged as child-directed. Any other group makes no
// configuration call. The last three rows check that the two keys work independently.
const ConsentCase kConsentCases[] = {
    {std::nullopt, std::nullopt, std::nullopt, kGame},
    {0, 0, std::nullopt, kGame},
    {1, 0, std::nullopt, kGameNpa},
    {2, 0, std::nullopt, kGame},
    {-1, 0, std::nullopt, kGame},
    {0, 1, rating(MaxAdContentRating::G, true), kGame},
    {0, 2, rating(MaxAdContentRating::PG), kGame},
    {0, 3, rating(MaxAdContentRating::T), kGame},
    {0, 4, rating(MaxAdContentRating::MA), kGame},
    {0, 5, std::nullopt, kGame},
    {0, -3, std::nullopt, kGame},
    {1, 1, rating(MaxAdContentRating::G, true), kGameNpa},
    {1, 4, rating(MaxAdContentRating::MA), kGameNpa},
    {2, 3, rating(MaxAdContentRating::T), kGame},
};

// Pairs a manager method with the name its create call has in the timeline.
struct Format {
    const char* op;
    const char* create;
};
const Format kFormats[] = {{"RequestBanner", "createBanner"}, {"RequestInterstitial", "createInterstitial"}};

// Runs the 14 consent cases for both formats, each in a new world, so that ad numbers start at 1
// and no configuration carries over.
TEST(AdManagerRequests, ConfigurationAndRequestFollowTheStoredConsent) {
    for (const Format& format : kFormats) {
        for (const ConsentCase& c : kConsentCases) {
            SCOPED_TRACE(std::string(format.op) + " NPA " + (c.npa ? std::to_string(*c.npa) : "absent") + " AGEGROUP " +
                         (c.ageGroup ? std::to_string(*c.ageGroup) : "absent"));
            AdsWorld t;
            MyGoogleAdmobManager& m = t.addManager();
            t.frames(1);
            // The keys are written after the manager has started, so the case passes only if they
            // are read when the request is made.
            if (c.npa) t.world.prefs().setInt("NPA", *c.npa);
            if (c.ageGroup) t.world.prefs().setInt("AGEGROUP", *c.ageGroup);
            t.sdk.clearRecords();
            t.timeline->entries.clear();

            ASSERT_TRUE(t.world.invoke(m, format.op));

            // The configuration is installed before the log line and before the load.
            std::vector<std::string> expected{std::string(format.create) + "#1"};
            if (c.configuration) expected.push_back("setRequestConfiguration");
            // An absent key compares unequal to 1, so no line is expected for it.
            if (c.npa == 1) expected.push_back("log:NPA 1");
            expected.push_back("loadAd#1");
            EXPECT_EQ(t.timeline->entries, expected);

            const auto configurations = t.callsOf(SdkCallKind::SetRequestConfiguration);
            if (c.configuration) {
                // ASSERT rather than EXPECT, because the next line reads element 0.
                ASSERT_EQ(configurations.size(), 1u);
                EXPECT_EQ(configurations[0].configuration, *c.configuration);
            }
            const auto loads = t.callsOf(SdkCallKind::LoadAd);
            ASSERT_EQ(loads.size(), 1u);
            EXPECT_EQ(loads[0].request, c.request);
        }
    }
}

// Two age groups stored one after the other, with a request after each.
struct AgeChange {
    int first;
    int second;
    std::optional<RequestConfiguration> secondCall;  // nullopt: the second request makes none
    // What the SDK holds after the second request, whether or not that request set it.
    RequestConfiguration inForce;
};

// A group without a rating does not undo an earlier one: after 1 then 0 the second request makes
// no call and the G rating stays in force.
TEST(AdManagerRequests, EachRequestReadsTheAgeGroupAfresh) {
    const AgeChange cases[] = {
        {1, 0, std::nullopt, rating(MaxAdContentRating::G, true)},
        {1, 3, rating(MaxAdContentRating::T), rating(MaxAdContentRating::T)},
        {4, 7, std::nullopt, rating(MaxAdContentRating::MA)},
        {2, 1, rating(MaxAdContentRating::G, true), rating(MaxAdContentRating::G, true)},
    };
    for (const AgeChange& c : cases) {
        SCOPED_TRACE("AGEGROUP " + std::to_string(c.first) + " then " + std::to_string(c.second));
        AdsWorld t;
        MyGoogleAdmobManager& m = t.addManager();
        t.frames(1);
        t.world.prefs().setInt("AGEGROUP", c.first);
        m.RequestInterstitial();
        t.world.prefs().setInt("AGEGROUP", c.second);
        // Drops the first request's records so that only the second one is judged. The
        // configuration in force is not a record and outlasts this.
        t.sdk.clearRecords();
        m.RequestInterstitial();

        const auto configurations = t.callsOf(SdkCallKind::SetRequestConfiguration);
        if (c.secondCall) {
            ASSERT_EQ(configurations.size(), 1u);
            EXPECT_EQ(configurations[0].configuration, *c.secondCall);
        } else {
            EXPECT_TRUE(configurations.empty());
        }
        EXPECT_EQ(t.sdk.currentRequestConfiguration(), c.inForce);
    }
}

// Goes from absent to 1 and back to 0 across both formats, so a value remembered from an earlier
// request would show in the second or third load.
TEST_F(ManagerFixture, ANpaChangeAppliesToTheNextRequest) {
    op("RequestBanner");
    t.world.prefs().setInt("NPA", 1);
    op("RequestBanner");
    t.world.prefs().setInt("NPA", 0);
    op("RequestInterstitial");
    const auto loads = t.callsOf(SdkCallKind::LoadAd);
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].request, kGame);
    EXPECT_EQ(loads[1].request, kGameNpa);
    EXPECT_EQ(loads[2].request, kGame);
    // The line is logged only by the request that is non-personalised.
    EXPECT_EQ(t.countLines("NPA 1"), 1);
}

// --- Banner -----------------------------------------------------------------------------------

TEST_F(ManagerFixture, BannerIsASmartBannerAtTheTopForTheTestUnit) {
    // No identifiers were set in a scene, so this checks the manager's default unit.
    op("RequestBanner");
    const auto created = t.callsOf(SdkCallKind::CreateBanner);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].adUnitId, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(created[0].size, host::ads::AdSize::SmartBanner);
    EXPECT_EQ(created[0].position, host::ads::AdPosition::Top);
}

// Two banners must not exist at the same time, so destroy#1 has to stand before createBanner#2.
TEST_F(ManagerFixture, ASecondBannerRequestDestroysTheFirstBeforeCreating) {
    op("RequestBanner");
    op("RequestBanner");
    EXPECT_EQ(t.timeline->entries,
              (std::vector<std::string>{"createBanner#1", "loadAd#1", "destroy#1", "createBanner#2", "loadAd#2"}));
    t.runFor(1.0f);
    // One line only: the first banner was destroyed before its answer was due.
    EXPECT_EQ(t.handlerLines(), (std::vector<std::string>{"HandleAdLoaded event received"}));
}

TEST_F(ManagerFixture, DestroyedBannerIsNeverDestroyedAgain) {
    // Without a banner the call must not reach the SDK at all.
    op("DestroyMMBanner");
    EXPECT_TRUE(t.sdk.calls().empty()) << "no banner, nothing to destroy";

    op("RequestBanner");
    op("DestroyMMBanner");
    // The second call finds the banner gone and must do nothing. The requests after it must not
    // destroy the old banner again either, which is why destroy#1 and destroy#2 appear once each.
    op("DestroyMMBanner");
    op("RequestBanner");
    op("DestroyMMBanner");
    op("RequestBanner");
    EXPECT_EQ(t.timeline->entries,
              (std::vector<std::string>{"createBanner#1", "loadAd#1", "destroy#1", "createBanner#2", "loadAd#2",
                                        "destroy#2", "createBanner#3", "loadAd#3"}));
    // The simulated SDK records a repeated destroy under a kind of its own, so it cannot hide
    // among the normal ones.
    EXPECT_TRUE(t.callsOf(SdkCallKind::DestroyAgain).empty());
}

TEST_F(ManagerFixture, BannerEventsReachTheirHandlers) {
    op("RequestBanner");
    t.runFor(1.0f);
    // The click makes the ad open and leave the application; the seconds that follow let it close
    // again.
    ASSERT_TRUE(t.sdk.clickAd(1));
    t.runFor(4.0f);
    EXPECT_EQ(t.handlerLines(),
              (std::vector<std::string>{"HandleAdLoaded event received", "HandleAdOpened event received",
                                        "HandleAdLeftApplication event received", "HandleAdClosed event received"}));
}

TEST_F(ManagerFixture, BannerDestroyedBeforeItsAnswerStaysSilent) {
    op("RequestBanner");
    op("DestroyMMBanner");
    // Longer than an answer takes, as other tests have theirs within one second.
    t.runFor(2.0f);
    EXPECT_TRUE(t.handlerLines().empty());
}

// --- Interstitial -----------------------------------------------------------------------------

TEST_F(ManagerFixture, InterstitialIsCreatedForTheTestUnit) {
    op("RequestInterstitial");
    const auto created = t.callsOf(SdkCallKind::CreateInterstitial);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].adUnitId, "ca-app-pub-3940256099942544/1033173712");
}

// The first interstitial is destroyed before its answer, so one loaded line appears. Showing asks
// isLoaded#2 before show#2, and both go to the second ad.
TEST_F(ManagerFixture, TwoInterstitialRequestsKeepOnlyTheSecond) {
    op("RequestInterstitial");
    op("RequestInterstitial");
    t.runFor(1.0f);
    op("ShowInterstitial");
    EXPECT_EQ(
        t.timeline->entries,
        (std::vector<std::string>{"createInterstitial#1", "loadAd#1", "destroy#1", "createInterstitial#2", "loadAd#2",
                                  "log:HandleInterstitialLoaded event received", "isLoaded#2", "show#2"}));
}

TEST_F(ManagerFixture, LoadedInterstitialShowsAndReportsOpeningAndClosing) {
    op("RequestInterstitial");
    t.runFor(1.0f);
    op("ShowInterstitial");
    // Still only the loaded line, although show has returned.
    EXPECT_EQ(t.handlerLines(), (std::vector<std::string>{"HandleInterstitialLoaded event received"}))
        << "events arrive from the frame loop, not inside show";
    // The opening event comes with this frame, and only then is there an open ad to click.
    t.frames(1);
    ASSERT_TRUE(t.sdk.clickAd(1));
    t.runFor(4.0f);
    EXPECT_EQ(t.handlerLines(),
              (std::vector<std::string>{
                  "HandleInterstitialLoaded event received", "HandleInterstitialOpened event received",
                  "HandleInterstitialLeftApplication event received", "HandleInterstitialClosed event received"}));
    EXPECT_FALSE(t.log->contains("Interstitial is not ready yet"));
}

// One way for an interstitial to be unavailable: how the simulated network answers, whether a
// request is made, and how many seconds pass before the show.
struct NotReadyCase {
    const char* label;
    host::ads::SimulatedAdsConfig::Fill fill;
    bool request;
    float wait;
};

TEST(AdManagerShow, InterstitialThatHasNotLoadedIsNotShownNowOrLater) {
    const NotReadyCase cases[] = {
        {"never requested", host::ads::SimulatedAdsConfig::Served, false, 0.0f},
        {"requested, not answered yet", host::ads::SimulatedAdsConfig::Served, true, 0.0f},
        {"failed to load", host::ads::SimulatedAdsConfig::Failed, true, 1.0f},
        {"network never answers", host::ads::SimulatedAdsConfig::Silent, true, 1.0f},
    };
    for (const NotReadyCase& c : cases) {
        SCOPED_TRACE(c.label);
        AdsWorld t;
        MyGoogleAdmobManager& m = t.addManager();
        t.frames(1);
        host::ads::SimulatedAdsConfig config;
        config.fill = c.fill;
        // Set before the request so that the request is answered by this configuration.
        t.sdk.setConfig(config);
        if (c.request) m.RequestInterstitial();
        t.runFor(c.wait);
        // Removes the lines of the request and its answer, leaving only what the show call logs.
        t.log->clear();
        const auto callsBefore = t.sdk.calls().size();

        ASSERT_TRUE(t.world.invoke(m, "ShowInterstitial"));
        EXPECT_EQ(t.log->texts(), (std::vector<std::string>{"Interstitial is not ready yet"}));
        // In the second case the ad finishes loading in this time. It must not open then, since a
        // refused show is not kept for later.
        t.runFor(5.0f);
        EXPECT_EQ(t.countLines("Interstitial is not ready yet"), 1);
        EXPECT_FALSE(t.log->contains("HandleInterstitialOpened event received")) << "not shown later";
        EXPECT_TRUE(t.callsOf(SdkCallKind::Show).empty());
        EXPECT_TRUE(t.callsOf(SdkCallKind::CreateInterstitial).size() <= 1u) << "no new request";
        // An existing interstitial may be asked once whether it is loaded. With none requested
        // there is nothing to ask.
        EXPECT_LE(t.sdk.calls().size(), callsBefore + 1) << "at most the loaded test";
    }
}

TEST_F(ManagerFixture, FailedLoadsLogTheNetworkMessageAndAreNotRetried) {
    host::ads::SimulatedAdsConfig config;
    config.fill = host::ads::SimulatedAdsConfig::Failed;
    config.failureMessage = "Request Error: No ad to show.";
    t.sdk.setConfig(config);
    op("RequestBanner");
    op("RequestInterstitial");
    // Time enough for a retry to show up as a third load.
    t.runFor(5.0f);
    EXPECT_EQ(t.handlerLines(),
              (std::vector<std::string>{
                  "HandleFailedToReceiveAd event received with message: Request Error: No ad to show.",
                  "HandleInterstitialFailedToLoad event received with message: Request Error: No ad to show."}));
    // One load for the banner and one for the interstitial.
    EXPECT_EQ(t.callsOf(SdkCallKind::LoadAd).size(), 2u);
    EXPECT_TRUE(t.callsOf(SdkCallKind::Destroy).empty()) << "the failed ads stay until the next request";
}

// --- The shared instance ----------------------------------------------------------------------

constexpr const char* kSceneA = R"({"objects": [
    {"id": "ads", "name": "AdsA", "components": [{"class": "MyGoogleAdmobManager"}]},
    {"id": "other", "name": "LevelA"}]})";
// The manager's object has a child here, so the test can see that the whole object goes and not
// just the component.
constexpr const char* kSceneB = R"({"objects": [
    {"id": "ads", "name": "AdsB", "components": [{"class": "MyGoogleAdmobManager"}]},
    {"id": "child", "name": "AdsBChild", "parent": "ads"},
    {"id": "other", "name": "LevelB"}]})";

// The first manager outlives the scene change with a loaded interstitial. The second scene brings
// its own manager, which must give way without touching the SDK or that ad.
TEST(AdManagerInstance, ADuplicateInALaterSceneRemovesItsObjectAndLeavesTheFirstAlone) {
    AdsWorld t;
    t.addScene("A", kSceneA);
    t.addScene("B", kSceneB);
    ASSERT_TRUE(t.world.loadScene("A"));
    MyGoogleAdmobManager* first = MyGoogleAdmobManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->gameObject(), t.world.findByPath("AdsA"));
    t.frames(1);
    // Loaded before the scene change, so that its survival can be proved by showing it at the end.
    first->RequestInterstitial();
    t.runFor(1.0f);

    ASSERT_TRUE(t.world.loadScene("B"));
    // Gives the duplicate's object time to be removed, and its start hook time to run if it
    // wrongly would.
    t.frames(2);
    EXPECT_EQ(MyGoogleAdmobManager::Instance(), first);
    EXPECT_NE(t.world.findByPath("AdsA"), nullptr) << "the first manager's object survived the load";
    EXPECT_EQ(t.world.findByPath("AdsB"), nullptr);
    EXPECT_EQ(t.world.findByPath("AdsB/AdsBChild"), nullptr);
    // An ordinary object of the old scene is gone, so the scene change did take place and AdsA was
    // really spared.
    EXPECT_EQ(t.world.findByPath("LevelA"), nullptr);
    EXPECT_NE(t.world.findByPath("LevelB"), nullptr);
    EXPECT_EQ(t.callsOf(SdkCallKind::Initialize).size(), 1u) << "the duplicate never started";
    EXPECT_TRUE(t.callsOf(SdkCallKind::Destroy).empty());

    first->ShowInterstitial();
    const auto shows = t.callsOf(SdkCallKind::Show);
    ASSERT_EQ(shows.size(), 1u);
    // The SDK marks a show it could not carry out as ignored, so a recorded call alone does not
    // prove that the ad was still there.
    EXPECT_FALSE(shows[0].ignored) << "the first manager's interstitial is untouched";
}

TEST(AdManagerInstance, ADestroyedInstanceIsReplacedByTheNextToWake) {
    AdsWorld t;
    MyGoogleAdmobManager& first = t.addManager("First");
    EXPECT_EQ(MyGoogleAdmobManager::Instance(), &first);
    EXPECT_TRUE(first.gameObject().survivesSceneLoad());
    t.world.destroy(first.gameObject());
    // The pointer is cleared by the destroy itself, before any frame runs. Otherwise the next
    // manager would take itself for a duplicate and remove its own object.
    EXPECT_EQ(MyGoogleAdmobManager::Instance(), nullptr);
    t.frames(1);

    MyGoogleAdmobManager& second = t.addManager("Second");
    EXPECT_EQ(MyGoogleAdmobManager::Instance(), &second);
    EXPECT_TRUE(second.isAlive());
    EXPECT_TRUE(second.gameObject().survivesSceneLoad());
    EXPECT_NE(t.world.findByPath("Second"), nullptr);
}

TEST(AdManagerInstance, ADestroyedManagerHearsNoMoreEvents) {
    AdsWorld t;
    MyGoogleAdmobManager& m = t.addManager();
    t.frames(1);
    host::ads::SimulatedAdsConfig config;
    // Answers are due at once, so they arrive within the few frames below.
    config.loadDelay = 0.0f;
    t.sdk.setConfig(config);
    m.RequestInterstitial();
    m.RequestBanner();
    // Destroyed while both requests are still unanswered; a handler left attached would run on a
    // dead manager.
    t.world.destroy(m.gameObject());
    t.frames(3);
    // Without this check the silence below would also pass if no answer had come.
    EXPECT_FALSE(t.sdk.events().empty()) << "the ads still answered";
    EXPECT_TRUE(t.handlerLines().empty());
}

// --- What the consent decision adds to the requests ---------------------------------------

TEST_F(ManagerFixture, BelowTheAgeOfConsentRequestsAreNonPersonalisedAndTaggedUnderAge) {
    // below is the value stored under BELOWCONSENTAGE.
    struct Case {
        int npa, ageGroup, below;
        RequestConfiguration configuration;
        AdRequest request;
    };
    // Takes its argument by value, so it returns a tagged copy.
    auto underAge = [](RequestConfiguration c) {
        c.tagForUnderAgeOfConsent = true;
        return c;
    };
    // The first row has NPA 0 and still expects the npa extra, so being below the age alone is
    // enough. The last row stores 0 and must give the ordinary request and an untagged
    // configuration.
    const Case cases[] = {
        {0, 3, 1, underAge(rating(MaxAdContentRating::T)), kGameNpa},
        {1, 2, 1, underAge(rating(MaxAdContentRating::PG)), kGameNpa},
        {0, 4, 0, rating(MaxAdContentRating::MA), kGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "NPA " << c.npa << ", group " << c.ageGroup << ", below " << c.below);
        // The cases share one manager, so the records are cleared and all three keys rewritten for
        // each.
        t.sdk.clearRecords();
        t.world.prefs().setInt("NPA", c.npa);
        t.world.prefs().setInt("AGEGROUP", c.ageGroup);
        t.world.prefs().setInt("BELOWCONSENTAGE", c.below);
        op("RequestInterstitial");
        ASSERT_EQ(t.callsOf(SdkCallKind::SetRequestConfiguration).size(), 1u);
        EXPECT_EQ(t.callsOf(SdkCallKind::SetRequestConfiguration)[0].configuration, c.configuration);
        ASSERT_EQ(t.callsOf(SdkCallKind::LoadAd).size(), 1u);
        EXPECT_EQ(t.callsOf(SdkCallKind::LoadAd)[0].request, c.request);
    }
}

TEST_F(ManagerFixture, TheStoredConsentSignalsGoWithEveryRequest) {
    const char* values[] = {"granted", "granted", "denied", "granted"};
    const char* keys[] = {"CONSENTMODE_ad_storage", "CONSENTMODE_ad_user_data", "CONSENTMODE_ad_personalization",
                          "CONSENTMODE_analytics_storage"};
    // Only one of the four values is denied, so a signal stored under the wrong key would show.
    for (int i = 0; i < 4; ++i) t.world.prefs().setString(keys[i], values[i]);
    op("RequestBanner");
    op("RequestInterstitial");
    const auto loads = t.callsOf(SdkCallKind::LoadAd);
    ASSERT_EQ(loads.size(), 2u);
    // The signals are a list and compared in order, so their sequence is part of what is checked.
    const std::vector<std::pair<std::string, std::string>> signals{{"ad_storage", "granted"},
                                                                   {"ad_user_data", "granted"},
                                                                   {"ad_personalization", "denied"},
                                                                   {"analytics_storage", "granted"}};
    for (const auto& load : loads) EXPECT_EQ(load.request.consentSignals, signals);
    // The signals must also appear in the text form of the recorded call, in an object named
    // consentMode.
    EXPECT_NE(host::ads::toString(loads[0]).find(R"("consentMode":{"ad_storage":"granted")"), std::string::npos);
    // A damaged signal sends none rather than a guess.
    t.world.prefs().setString(keys[2], "maybe");
    t.sdk.clearRecords();
    op("RequestInterstitial");
    // One unreadable value empties the whole list, although the other three are still valid.
    EXPECT_TRUE(t.callsOf(SdkCallKind::LoadAd)[0].request.consentSignals.empty());
}

// In the consent region nothing is requested until the player has decided.
TEST_F(ManagerFixture, NoRequestBeforeTheDecisionInTheConsentRegion) {
    // `string` tells whether IABTCF_TCString is stored, which counts as the player's decision.
    struct Case {
        const char* what;
        int gdprApplies;  // -1: absent
        bool string;
        bool requested;
    };
    // Only an IABTCF_gdprApplies of 1 without the string holds requests back. A country that could
    // not be determined is treated like one outside the region.
    const Case cases[] = {
        {"in the region, undecided", 1, false, false},
        {"in the region, decided", 1, true, true},
        {"outside the region", 0, false, true},
        {"country undetermined", -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.sdk.clearRecords();
        t.log->clear();
        // The cases share one set of preferences, so the key is removed first; otherwise the last
        // case would still see the 0 of the one before.
        t.world.prefs().deleteKey("IABTCF_gdprApplies");
        if (c.gdprApplies >= 0) t.world.prefs().setInt("IABTCF_gdprApplies", c.gdprApplies);
        if (c.string) {
            t.world.prefs().setString("IABTCF_TCString", "CQ-decided");
        } else {
            t.world.prefs().deleteKey("IABTCF_TCString");
        }
        op("RequestBanner");
        op("RequestInterstitial");
        // Two loads are the banner and the interstitial. Before a decision there must be none.
        EXPECT_EQ(t.callsOf(SdkCallKind::LoadAd).size(), c.requested ? 2u : 0u);
        // The interstitial must not even be created, so holding back the load alone is not enough.
        EXPECT_EQ(t.callsOf(SdkCallKind::CreateInterstitial).size(), c.requested ? 1u : 0u);
    }
}

}  // namespace
