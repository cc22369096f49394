/*
 * Drives the simulated ads SDK by hand through game time and checks what the ads raise and what
 * the SDK records. Loading and showing raise nothing by themselves; the events come from a later
 * sdk.update(t), where t is the absolute time in seconds. Fixture tests watch one interstitial and
 * one banner through probes, while others compare the call and event records or install observers.
 * The rest covers banner geometry, ad numbering, and what happens when an ad or the SDK goes away
 * before the other.
 */
#include "platform/ads/AdLayout.h"
#include "platform/ads/AdRequestBuilder.h"
#include "platform/ads/RequestConfigurationBuilder.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "tests/platform/ads/AdProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host::ads {
namespace {

using testing::AdProbe;
using Words = std::vector<std::string>;

AdRequest gameRequest() { return AdRequestBuilder().addKeyword("game").build(); }

std::vector<SdkCallKind> kinds(const std::vector<SdkCall>& calls) {
    std::vector<SdkCallKind> out;
    for (const auto& c : calls) out.push_back(c.kind);
    return out;
}

std::vector<SdkEventKind> kinds(const std::vector<SdkEvent>& events) {
    std::vector<SdkEventKind> out;
    for (const auto& e : events) out.push_back(e.kind);
    return out;
}

/// One interstitial and one banner, each with a probe, on an SDK whose clock stands at 10 s.
struct SimulatedSdkFixture : ::testing::Test {
    SimulatedAdsSdk sdk;
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<BannerView> banner;
    // Optional because a probe needs its ad at construction, and because resetting one
    // unsubscribes it in the middle of a test.
    std::optional<AdProbe> interstitialProbe;
    std::optional<AdProbe> bannerProbe;

    void SetUp() override {
        // Times passed to update are absolute, so a load started here with a 0.5 s delay is due at
        // 10.5.
        sdk.update(10.0f);
        interstitial = sdk.createInterstitial("unit/inter");
        banner = sdk.createBanner("unit/banner", AdSize::SmartBanner, AdPosition::Top);
        // Built in place because the probe's handlers capture its address. The expected sender is
        // the ad's address as an InterstitialAd, compared as a raw pointer; the address of a base
        // part could differ and be noted as a wrong sender.
        interstitialProbe.emplace(*interstitial, static_cast<const InterstitialAd*>(interstitial.get()));
        bannerProbe.emplace(*banner, static_cast<const BannerView*>(banner.get()));
    }

    // Loads the interstitial and moves the clock to its answer, 10.5 s for a 0.5 s delay. It
    // relies on the clock still standing at 10 s and on a config that serves, and empties the
    // probe so that a test lists just what follows.
    void loadAndAnswer() {
        interstitial->loadAd(gameRequest());
        sdk.update(10.0f + sdk.config().loadDelay);
        ASSERT_EQ(interstitialProbe->seen, Words{"loaded"});
        interstitialProbe->seen.clear();
    }
};

// Fill, message and delay go into the config; expected is what either ad's probe must show. Loaded
// is checked on the interstitial alone.
struct LoadAnswerCase {
    const char* name;
    SimulatedAdsConfig::Fill fill;
    std::string message;
    float delay;
    Words expected;
    bool loaded;
};

TEST_F(SimulatedSdkFixture, LoadIsAnsweredAfterTheDelayAndNeverInsideLoadAd) {
    const LoadAnswerCase cases[] = {
        {"served", SimulatedAdsConfig::Served, "unused", 0.5f, {"loaded"}, true},
        {"served at once", SimulatedAdsConfig::Served, "unused", 0.0f, {"loaded"}, true},
        {"failed",
         SimulatedAdsConfig::Failed,
         "Request Error: No ad to show",
         0.25f,
         {"failed:Request Error: No ad to show"},
         false},
        {"failed, empty message", SimulatedAdsConfig::Failed, "", 1.0f, {"failed:"}, false},
    };
    // Start time of the next load. In the first row the interstitial loads at 10, is checked early
    // at 10.495, answers at 10.5, and now becomes 11.5, where the banner repeats the row.
    float now = 10.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sdk.setConfig({c.fill, c.message, c.delay, 3.0f});
        for (bool useBanner : {false, true}) {
            auto& seen = useBanner ? bannerProbe->seen : interstitialProbe->seen;
            seen.clear();
            useBanner ? banner->loadAd(gameRequest()) : interstitial->loadAd(gameRequest());
            EXPECT_TRUE(seen.empty()) << "answered inside loadAd";
            if (c.delay > 0.0f) {
                sdk.update(now + c.delay * 0.99f);
                EXPECT_TRUE(seen.empty()) << "answered early";
            }
            sdk.update(now + c.delay);
            EXPECT_EQ(seen, c.expected);
            if (!useBanner) { EXPECT_EQ(interstitial->isLoaded(), c.loaded); }
            now += c.delay + 1.0f;
            sdk.update(now);
            EXPECT_EQ(seen, c.expected) << "answered twice";
        }
    }
    EXPECT_EQ(sdk.pendingCount(), 0u);
}

TEST_F(SimulatedSdkFixture, SilentNetworkNeverAnswers) {
    sdk.setConfig({SimulatedAdsConfig::Silent, "No fill", 0.5f, 3.0f});
    interstitial->loadAd(gameRequest());
    banner->loadAd(gameRequest());
    // The clock goes from 10 to 910 s in steps of 100, far past the 0.5 s delay at which another
    // fill would have answered.
    for (float t = 10.0f; t < 1000.0f; t += 100.0f) sdk.update(t);
    EXPECT_TRUE(interstitialProbe->seen.empty());
    EXPECT_TRUE(bannerProbe->seen.empty());
    EXPECT_FALSE(interstitial->isLoaded());
    EXPECT_TRUE(sdk.events().empty());
}

TEST_F(SimulatedSdkFixture, EachLoadTakesTheConfigInForceWhenItStarts) {
    sdk.setConfig({SimulatedAdsConfig::Failed, "late", 1.0f, 3.0f});
    interstitial->loadAd(gameRequest());
    // Had the pending load taken this config, it would be served by 10.1 s. It keeps its own 1 s
    // delay and message and fails at 11 s.
    sdk.setConfig({SimulatedAdsConfig::Served, "No fill", 0.1f, 3.0f});
    sdk.update(10.5f);
    EXPECT_TRUE(interstitialProbe->seen.empty());
    sdk.update(11.0f);
    EXPECT_EQ(interstitialProbe->seen, Words{"failed:late"});
}

TEST_F(SimulatedSdkFixture, ShowOpensAtTheNextUpdateAndClosesAfterTheDuration) {
    loadAndAnswer();
    const float shownAt = 10.5f;
    interstitial->show();
    EXPECT_FALSE(interstitial->isLoaded()) << "an interstitial shows once per load";
    EXPECT_TRUE(interstitialProbe->seen.empty()) << "opened inside show";
    sdk.update(shownAt);  // game time may stand still, e.g. paused
    EXPECT_EQ(interstitialProbe->seen, Words{"opening"});
    // The show lasts 3 s from 10.5: still open at 13.4, closed at 13.5.
    sdk.update(shownAt + 2.9f);
    EXPECT_EQ(interstitialProbe->seen, Words{"opening"});
    sdk.update(shownAt + 3.0f);
    EXPECT_EQ(interstitialProbe->seen, (Words{"opening", "closed"}));

    interstitial->show();  // used up: ignored
    sdk.update(100.0f);
    EXPECT_EQ(interstitialProbe->seen, (Words{"opening", "closed"}));
    EXPECT_TRUE(sdk.calls().back().ignored);
}

TEST_F(SimulatedSdkFixture, ZeroShowDurationStillOpensBeforeClosing) {
    sdk.setConfig({SimulatedAdsConfig::Served, "No fill", 0.5f, 0.0f});
    loadAndAnswer();
    interstitial->show();
    // Opening and close are both due at 10.5, and one update must raise them in that order.
    sdk.update(10.5f);
    EXPECT_EQ(interstitialProbe->seen, (Words{"opening", "closed"}));
}

TEST_F(SimulatedSdkFixture, ShowBeforeLoadedDoesNothingButIsRecorded) {
    interstitial->show();  // never loaded
    interstitial->loadAd(gameRequest());
    // This show is dropped, not kept for later: after the load answers, the updates to 20 s bring
    // no opening.
    interstitial->show();  // still loading
    sdk.update(10.5f);
    sdk.update(20.0f);
    EXPECT_EQ(interstitialProbe->seen, Words{"loaded"});
    int ignoredShows = 0;
    for (const auto& c : sdk.calls()) {
        if (c.kind == SdkCallKind::Show) {
            EXPECT_TRUE(c.ignored);
            ++ignoredShows;
        }
    }
    EXPECT_EQ(ignoredShows, 2);
}

// One moment in an ad's life at which it is destroyed: 0.2 s falls before the load's answer, 1 s
// after it.
struct DestroyCase {
    const char* name;
    bool show;           // show after loading, before the destroy
    float destroyAfter;  // game seconds after 10 s
};

TEST_F(SimulatedSdkFixture, DestroyedAdRaisesNothingMoreAndIgnoresCalls) {
    const DestroyCase cases[] = {
        {"while loading", false, 0.2f},
        {"loaded", false, 1.0f},
        {"while showing", true, 1.0f},
    };
    float base = 100.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ad = sdk.createInterstitial("unit/inter");
        AdProbe probe(*ad, static_cast<const InterstitialAd*>(ad.get()));
        const AdId id = sdk.idOf(ad.get());
        sdk.update(base);
        ad->loadAd(gameRequest());
        sdk.update(base + c.destroyAfter);
        if (c.show) {
            ad->show();
            sdk.update(base + c.destroyAfter);
            ASSERT_EQ(probe.seen, (Words{"loaded", "opening"}));
        }
        const Words before = probe.seen;
        const std::size_t eventsBefore = sdk.events().size();
        ad->destroy();
        EXPECT_TRUE(sdk.isDestroyed(id));
        ad->loadAd(gameRequest());
        ad->show();
        EXPECT_FALSE(ad->isLoaded());
        // Jumping ahead passes the time of an answer or close that was still waiting; in the last
        // row the ad opened at 301 s and would have closed at 304.
        base += 100.0f;
        sdk.update(base);
        EXPECT_EQ(probe.seen, before);
        EXPECT_EQ(sdk.events().size(), eventsBefore);
        EXPECT_EQ(sdk.pendingCount(), 0u);

        const auto& calls = sdk.calls();
        ASSERT_GE(calls.size(), 4u);
        // The destroy and the three calls after it. isDestroyed, update and pendingCount leave no
        // call record, and the pointer stays good because nothing is recorded after it is taken.
        const SdkCall* last = &calls[calls.size() - 4];
        const SdkCallKind expected[] = {SdkCallKind::Destroy, SdkCallKind::LoadAd, SdkCallKind::Show,
                                        SdkCallKind::IsLoaded};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(last[i].kind, expected[i]);
            EXPECT_EQ(last[i].adId, id);
        }
        EXPECT_FALSE(last[0].ignored);
        EXPECT_TRUE(last[1].ignored);
        EXPECT_TRUE(last[2].ignored);
        EXPECT_FALSE(last[3].flag);
    }
}

TEST_F(SimulatedSdkFixture, DestroyOfADestroyedAdIsRecordedAsDestroyAgain) {
    banner->destroy();
    banner->destroy();
    // A destroyed ad can still be looked up by address while its object lives.
    const AdId id = sdk.idOf(banner.get());
    const auto& calls = sdk.calls();
    ASSERT_GE(calls.size(), 2u);
    const SdkCall& first = calls[calls.size() - 2];
    const SdkCall& second = calls.back();
    EXPECT_EQ(first.kind, SdkCallKind::Destroy);
    EXPECT_EQ(second.kind, SdkCallKind::DestroyAgain);
    EXPECT_EQ(first.adId, id);
    EXPECT_EQ(second.adId, id);
    EXPECT_EQ(second.format, AdFormat::Banner);
    EXPECT_TRUE(second.ignored);
}

TEST_F(SimulatedSdkFixture, ReloadRestartsTheLoad) {
    interstitial->loadAd(gameRequest());
    sdk.update(10.3f);
    // The new load starts at 10.3 s and is due at 10.8, replacing the one due at 10.5.
    sdk.setConfig({SimulatedAdsConfig::Failed, "second", 0.5f, 3.0f});
    interstitial->loadAd(gameRequest());
    sdk.update(10.5f);  // the first load's time: abandoned
    EXPECT_TRUE(interstitialProbe->seen.empty());
    sdk.update(10.8f);
    EXPECT_EQ(interstitialProbe->seen, Words{"failed:second"});

    // A loaded ad that loads again is not loaded until the new answer.
    sdk.setConfig({SimulatedAdsConfig::Served, "No fill", 0.5f, 3.0f});
    interstitial->loadAd(gameRequest());  // at 10.8
    sdk.update(11.3f);
    ASSERT_TRUE(interstitial->isLoaded());
    // Reloading at 11.3 s drops the loaded state at once; the new answer is due at 11.8.
    interstitial->loadAd(gameRequest());
    EXPECT_FALSE(interstitial->isLoaded());
    sdk.update(11.7f);
    EXPECT_FALSE(interstitial->isLoaded());
    sdk.update(11.8f);
    EXPECT_EQ(interstitialProbe->seen, (Words{"failed:second", "loaded", "loaded"}));
    EXPECT_TRUE(interstitial->isLoaded());
}

struct ConfigurationCase {
    const char* name;
    RequestConfiguration installed;
};

TEST(SimulatedSdkConfiguration, EachCallReplacesTheWholeConfiguration) {
    SimulatedAdsSdk sdk;
    EXPECT_EQ(sdk.currentRequestConfiguration(), RequestConfiguration{});
    // The steps run in order on one SDK, so each starts from what the one before left. If calls
    // were merged, the true tag of the first step would still be there in the second.
    const ConfigurationCase steps[] = {
        {"G and child-directed", RequestConfigurationBuilder()
                                     .setMaxAdContentRating(MaxAdContentRating::G)
                                     .setTagForChildDirectedTreatment(true)
                                     .build()},
        {"T only: the tag is gone, not false",
         RequestConfigurationBuilder().setMaxAdContentRating(MaxAdContentRating::T).build()},
        {"tag false only", RequestConfigurationBuilder().setTagForChildDirectedTreatment(false).build()},
        {"empty", RequestConfigurationBuilder().build()},
        {"MA", RequestConfigurationBuilder().setMaxAdContentRating(MaxAdContentRating::MA).build()},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        sdk.setRequestConfiguration(s.installed);
        EXPECT_EQ(sdk.currentRequestConfiguration(), s.installed);
        EXPECT_EQ(sdk.calls().back().kind, SdkCallKind::SetRequestConfiguration);
        EXPECT_EQ(sdk.calls().back().configuration, s.installed);
    }
    EXPECT_FALSE(sdk.currentRequestConfiguration().tagForChildDirectedTreatment.has_value());
}

TEST(SimulatedSdkRecording, CallsAndEventsAreRecordedInOrderAndSeenByObservers) {
    SimulatedAdsSdk sdk;
    std::vector<std::string> trace;
    sdk.setCallObserver([&](const SdkCall& c) { trace.push_back(toString(c)); });
    sdk.setEventObserver([&](const SdkEvent& e) { trace.push_back(toString(e)); });

    sdk.setiOSAppPauseOnBackground(true);
    sdk.initialize("ca-app-pub-0000000000000000~1111111111");
    sdk.setRequestConfiguration(RequestConfigurationBuilder().setMaxAdContentRating(MaxAdContentRating::PG).build());
    auto banner = sdk.createBanner("ca-app-pub-0000000000000000/2222222222", AdSize::SmartBanner, AdPosition::Top);
    std::vector<std::string> handled;
    // Notes the trace size at the moment the handler runs. Seven calls come before the update, and
    // the event's own line makes eight. The subscription is held in sub, as dropping it would
    // unsubscribe.
    auto sub = banner->OnAdLoaded.subscribe([&](const void*, const AdEventArgs&) {
        handled.push_back("banner loaded, trace size " + std::to_string(trace.size()));
    });
    banner->loadAd(AdRequestBuilder().addKeyword("game").addExtra("npa", "1").build());
    auto inter = sdk.createInterstitial("ca-app-pub-0000000000000000/3333333333");
    inter->loadAd(gameRequest());
    sdk.update(0.5f);
    if (inter->isLoaded()) inter->show();
    banner->destroy();
    // Raises the opening; the close is not due yet, so the event list ends there.
    sdk.update(0.6f);

    EXPECT_EQ(kinds(sdk.calls()),
              (std::vector<SdkCallKind>{SdkCallKind::SetiOSAppPauseOnBackground, SdkCallKind::Initialize,
                                        SdkCallKind::SetRequestConfiguration, SdkCallKind::CreateBanner,
                                        SdkCallKind::LoadAd, SdkCallKind::CreateInterstitial, SdkCallKind::LoadAd,
                                        SdkCallKind::IsLoaded, SdkCallKind::Show, SdkCallKind::Destroy}));
    EXPECT_EQ(kinds(sdk.events()),
              (std::vector<SdkEventKind>{SdkEventKind::Loaded, SdkEventKind::Loaded, SdkEventKind::Opening}));
    EXPECT_EQ(sdk.events()[0].adId, 1);
    EXPECT_EQ(sdk.events()[1].adId, 2);

    const auto& calls = sdk.calls();
    EXPECT_TRUE(calls[0].flag);
    EXPECT_EQ(calls[1].appId, "ca-app-pub-0000000000000000~1111111111");
    EXPECT_EQ(sdk.appId(), calls[1].appId);
    EXPECT_TRUE(sdk.initialized());
    EXPECT_EQ(calls[3].adUnitId, "ca-app-pub-0000000000000000/2222222222");
    EXPECT_EQ(calls[3].size, AdSize::SmartBanner);
    EXPECT_EQ(calls[3].position, AdPosition::Top);
    EXPECT_EQ(calls[4].request.keywords, Words{"game"});
    ASSERT_EQ(calls[4].request.extras.size(), 1u);
    EXPECT_EQ(calls[4].request.extras[0], (std::pair<std::string, std::string>{"npa", "1"}));
    EXPECT_EQ(calls[5].adUnitId, "ca-app-pub-0000000000000000/3333333333");
    EXPECT_TRUE(calls[7].flag) << "isLoaded answer";
    // A record carries the clock of the last update before the call, 0.5 s, although the opening
    // came at 0.6.
    EXPECT_FLOAT_EQ(calls[8].time, 0.5f);

    // Observers saw exactly the records, interleaved in the order things happened, and the
    // event line comes before the subscribers hear of the event.
    ASSERT_EQ(trace.size(), calls.size() + sdk.events().size());
    EXPECT_EQ(trace[7], toString(sdk.events()[0]));
    EXPECT_EQ(handled, Words{"banner loaded, trace size 8"});
}

TEST(SimulatedSdkRecording, ClearRecordsKeepsTheAdsAndTheirState) {
    SimulatedAdsSdk sdk;
    auto inter = sdk.createInterstitial("u");
    inter->loadAd(gameRequest());
    // Wipes the call and event records but not the pending load, whose answer is then the sole
    // event and still names ad 1.
    sdk.clearRecords();
    sdk.update(1.0f);
    EXPECT_TRUE(sdk.calls().empty());
    ASSERT_EQ(sdk.events().size(), 1u);
    EXPECT_EQ(sdk.events()[0].adId, 1);
}

TEST_F(SimulatedSdkFixture, SubscriberDestroyedBeforeTheEventIsNotCalled) {
    interstitial->loadAd(gameRequest());
    banner->loadAd(gameRequest());
    bannerProbe.reset();  // e.g. the object that subscribed is destroyed
    sdk.update(11.0f);
    EXPECT_EQ(interstitialProbe->seen, Words{"loaded"});
    // Events are recorded whether or not someone listens, so the banner's load is there too.
    EXPECT_EQ(kinds(sdk.events()), (std::vector<SdkEventKind>{SdkEventKind::Loaded, SdkEventKind::Loaded}));
}

TEST_F(SimulatedSdkFixture, HandlerMayDestroyAndDropTheAdThatRaisedIt) {
    // With a show of zero length, closed is due in the same update as opening, so the SDK must
    // look again after the handler before it raises more.
    sdk.setConfig({SimulatedAdsConfig::Served, "No fill", 0.5f, 0.0f});
    loadAndAnswer();
    interstitial->show();
    // The handler destroys the ad, drops its probe and lets go of the test's own reference while
    // the event is being raised. sub then outlives the ad, so unsubscribing must still work once
    // the ad is gone.
    auto sub = interstitial->OnAdOpening.subscribe([&](const void*, const AdEventArgs&) {
        interstitial->destroy();
        interstitialProbe.reset();
        interstitial.reset();
    });
    sdk.update(10.5f);
    EXPECT_EQ(kinds(sdk.events()).back(), SdkEventKind::Opening) << "closed was due in the same update";
    EXPECT_EQ(sdk.pendingCount(), 0u);
}

TEST_F(SimulatedSdkFixture, WorkStartedInsideAHandlerWaitsForTheNextUpdate) {
    // With no delay, a retry is due at the very time being handled. An update must leave work
    // added by its handlers to the next one, or a single update would run through all five
    // failures.
    sdk.setConfig({SimulatedAdsConfig::Failed, "retry", 0.0f, 3.0f});
    int failures = 0;
    auto retry = interstitial->OnAdFailedToLoad.subscribe([&](const void*, const AdFailedToLoadEventArgs&) {
        // Bounded, so a wrong answer inside the same update fails instead of spinning.
        if (++failures < 5) interstitial->loadAd(gameRequest());
    });
    interstitial->loadAd(gameRequest());
    sdk.update(10.0f);
    EXPECT_EQ(failures, 1);
    // The clock has not moved, yet the waiting retry is answered: one more update is enough.
    sdk.update(10.0f);
    EXPECT_EQ(failures, 2);
}

TEST_F(SimulatedSdkFixture, ClickedBannerOpensLeavesAndCloses) {
    EXPECT_FALSE(sdk.clickAd(sdk.idOf(banner.get()))) << "not loaded yet";
    banner->loadAd(gameRequest());
    sdk.update(10.5f);
    EXPECT_TRUE(sdk.clickAd(sdk.idOf(banner.get())));
    sdk.update(11.0f);
    EXPECT_EQ(bannerProbe->seen, (Words{"loaded", "opening", "leaving"}));
    sdk.update(13.4f);  // clicked at 10.5
    EXPECT_EQ(bannerProbe->seen, (Words{"loaded", "opening", "leaving"}));
    // The 3 s are counted from the click at 10.5, giving 13.5, not from the update at 11.0.
    sdk.update(13.5f);
    EXPECT_EQ(bannerProbe->seen, (Words{"loaded", "opening", "leaving", "closed"}));
}

TEST_F(SimulatedSdkFixture, ClickOnAShowingInterstitialLeavesTheApplication) {
    loadAndAnswer();
    const AdId id = sdk.idOf(interstitial.get());
    EXPECT_FALSE(sdk.clickAd(id)) << "loaded but not showing";
    interstitial->show();
    sdk.update(11.0f);
    EXPECT_TRUE(sdk.clickAd(id));
    sdk.update(12.0f);
    sdk.update(14.0f);
    EXPECT_EQ(interstitialProbe->seen, (Words{"opening", "leaving", "closed"}));
}

TEST_F(SimulatedSdkFixture, ThePlayersCloseEndsTheShownInterstitialAtTheNextUpdate) {
    EXPECT_FALSE(sdk.closeInterstitial()) << "nothing on show";
    loadAndAnswer();
    interstitial->show();
    // Zero means no interstitial is on show; ad numbers start at 1.
    EXPECT_EQ(sdk.shownInterstitial(), 0) << "on show from its opening event";
    sdk.update(11.0f);
    const AdId id = sdk.idOf(interstitial.get());
    EXPECT_EQ(sdk.shownInterstitial(), id);
    EXPECT_TRUE(sdk.closeInterstitial());
    EXPECT_EQ(interstitialProbe->seen, Words{"opening"}) << "closed inside the call";
    // The clock stands still, so this close comes from the player's call and not from the 3 s
    // running out.
    sdk.update(11.0f);
    EXPECT_EQ(interstitialProbe->seen, (Words{"opening", "closed"}));
    EXPECT_EQ(sdk.shownInterstitial(), 0);
    EXPECT_FALSE(sdk.closeInterstitial());
    sdk.update(20.0f);
    EXPECT_EQ(interstitialProbe->seen, (Words{"opening", "closed"})) << "the show's own close is gone";
}

TEST_F(SimulatedSdkFixture, LoadedBannersAreOnShowUntilDestroyed) {
    // Starts with a made-up entry: shownBanners must replace the caller's list, not add to it.
    std::vector<MobileAdsSdk::ShownBanner> shown{{9, AdSize::Banner, AdPosition::Bottom}};
    sdk.shownBanners(shown);
    EXPECT_TRUE(shown.empty()) << "not loaded yet";
    auto bottom = sdk.createBanner("unit/bottom", AdSize::Leaderboard, AdPosition::Bottom);
    banner->loadAd(gameRequest());
    bottom->loadAd(gameRequest());
    sdk.update(10.5f);
    sdk.shownBanners(shown);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, sdk.idOf(banner.get()));
    EXPECT_EQ(shown[0].size, AdSize::SmartBanner);
    EXPECT_EQ(shown[1].position, AdPosition::Bottom);
    banner->destroy();
    sdk.shownBanners(shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].size, AdSize::Leaderboard);
}

TEST(AdLayout, BannersTakeTheirSizeInDensityIndependentPixels) {
    struct Case {
        AdSize size;
        AdPosition position;
        float width, height, dpi;
        Rect expected;
    };
    // Sizes convert by dp = pixels * 160 / dpi. In the first row 720 px at 96 dpi is 1200 dp,
    // which gives a 90 dp banner, or 90 * 96 / 160 = 54 px. The bottom banner is centred: (1280 -
    // 320) / 2 = 480, with its top at 720 - 50 = 670.
    const Case cases[] = {
        // A smart banner spans the width; 32, 50 or 90 dp high by the screen's height in dp.
        {AdSize::SmartBanner, AdPosition::Top, 1280, 720, 96, {0, 0, 1280, 54}},   // 1200 dp high
        {AdSize::SmartBanner, AdPosition::Top, 1280, 720, 320, {0, 0, 1280, 64}},  // 360 dp: 32 dp
        {AdSize::SmartBanner, AdPosition::Top, 720, 1280, 320, {0, 0, 720, 100}},  // 640 dp: 50 dp
        {AdSize::Banner, AdPosition::Bottom, 1280, 720, 160, {480, 670, 320, 50}},
        {AdSize::Leaderboard, AdPosition::Top, 600, 400, 160, {0, 0, 600, 90}},  // no wider than the screen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bannerRect(c.size, c.position, c.width, c.height, c.dpi), c.expected)
            << toString(c.size) << " " << c.width << "x" << c.height << " at " << c.dpi;
    }
}

TEST(SimulatedSdkLifetime, AdDroppedWithoutDestroyStillAnswersAndIsForgottenById) {
    SimulatedAdsSdk sdk;
    auto inter = sdk.createInterstitial("u");
    // Kept as a lookup key and not read through, since the object may be gone after the reset.
    const void* address = inter.get();
    EXPECT_EQ(sdk.idOf(address), 1);
    inter->loadAd(gameRequest());
    // Drops the test's reference without a destroy. The load still runs to its event, but the
    // address no longer finds an ad; a later object could be placed at the same address.
    inter.reset();
    sdk.update(1.0f);
    EXPECT_EQ(sdk.events().size(), 1u);
    EXPECT_EQ(sdk.idOf(address), 0);
    // Destroyed means that destroy was called, not that the object is gone.
    EXPECT_FALSE(sdk.isDestroyed(1));
}

TEST(SimulatedSdkLifetime, AdOutlivingItsSdkIgnoresEveryCall) {
    std::shared_ptr<InterstitialAd> inter;
    std::shared_ptr<BannerView> banner;
    {
        SimulatedAdsSdk sdk;
        inter = sdk.createInterstitial("u");
        banner = sdk.createBanner("b", AdSize::Banner, AdPosition::Bottom);
        inter->loadAd(gameRequest());
    }
    // With the SDK gone these calls must return quietly and not reach into it; isLoaded answers
    // false.
    inter->loadAd(gameRequest());
    inter->show();
    EXPECT_FALSE(inter->isLoaded());
    inter->destroy();
    banner->loadAd(gameRequest());
    banner->destroy();
}

TEST(SimulatedSdkIds, AdsAreNumberedInCreationOrder) {
    SimulatedAdsSdk sdk;
    auto a = sdk.createBanner("b", AdSize::SmartBanner, AdPosition::Top);
    auto b = sdk.createInterstitial("i");
    // Banners and interstitials share one counter, and a repeated unit id still gets a new number.
    auto c = sdk.createBanner("b", AdSize::SmartBanner, AdPosition::Top);
    EXPECT_EQ(sdk.idOf(a.get()), 1);
    EXPECT_EQ(sdk.idOf(b.get()), 2);
    EXPECT_EQ(sdk.idOf(c.get()), 3);
    EXPECT_EQ(sdk.adCount(), 3u);
    EXPECT_EQ(sdk.calls()[1].kind, SdkCallKind::CreateInterstitial);
    EXPECT_EQ(sdk.calls()[1].adId, 2);
    EXPECT_EQ(sdk.calls()[1].format, AdFormat::Interstitial);
    EXPECT_EQ(sdk.idOf(nullptr), 0);
}

}  // namespace
}  // namespace host::ads
