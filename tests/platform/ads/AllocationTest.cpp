/*
 * Checks that advancing the simulated SDK costs no heap allocation on frames where no answer is
 * due. One test brings a banner and three interstitials into different states, then counts
 * allocations over 600 updates.
 */
#include "platform/ads/AdRequestBuilder.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "tests/platform/ads/AdProbe.h"

#include <gtest/gtest.h>

#include "tests/support/CountingAllocator.h"

namespace host::ads {
namespace {

TEST(SimulatedSdkFramePath, UpdateDoesNotAllocateWhenNothingIsDue) {
    SimulatedAdsSdk sdk;
    const AdRequest request = AdRequestBuilder().addKeyword("game").build();
    auto banner = sdk.createBanner("b", AdSize::SmartBanner, AdPosition::Top);
    auto shown = sdk.createInterstitial("i");
    auto silent = sdk.createInterstitial("i");
    auto slow = sdk.createInterstitial("i");
    testing::AdProbe probe(*shown, static_cast<const InterstitialAd*>(shown.get()));

    banner->loadAd(request);
    shown->loadAd(request);
    sdk.update(1.0f);
    shown->show();
    sdk.update(10.0f);  // opened and closed
    ASSERT_EQ(probe.seen.size(), 3u);
    sdk.setConfig({SimulatedAdsConfig::Silent, "No fill", 0.5f, 3.0f});
    silent->loadAd(request);
    sdk.setConfig({SimulatedAdsConfig::Served, "No fill", 1000.0f, 3.0f});
    slow->loadAd(request);  // pending, but far from due

    testing_support::startCountingAllocations();
    float t = 10.0f;
    for (int frame = 0; frame < 600; ++frame) {
        t += 1.0f / 60.0f;
        sdk.update(t);
    }
    EXPECT_EQ(testing_support::stopCountingAllocations(), 0u);
    // The pending item is slow's load, started at 10 s with a 1000 s delay and so due at 1010 s;
    // the loop ends near 20 s. A silent load does not count as pending.
    EXPECT_EQ(sdk.pendingCount(), 1u);
}

}  // namespace
}  // namespace host::ads
