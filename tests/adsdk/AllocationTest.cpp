/*
 * Checks that the simulated SDK's update makes no heap allocation on frames where nothing is due.
 * The global operator new is replaced to count into g_allocations; the test brings its ads into
 * their different states first, then compares the count around 600 updates. Setup that allocates
 * has to stay before the first reading.
 */
#include "platform/ads/AdRequestBuilder.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "tests/adsdk/AdProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

// Counts every allocation of this test binary; the frame-path test reads the count around update().
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so a zero size asks for one
    // byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

    const long before = g_allocations.load();
    float t = 10.0f;
    // Covers ten simulated seconds, from 10 to about 20, far short of the 1000 configured for the
    // slow ad.
    for (int frame = 0; frame < 600; ++frame) {
        t += 1.0f / 60.0f;
        sdk.update(t);
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    // Only the slow load is still pending; the silent one does not count.
    EXPECT_EQ(sdk.pendingCount(), 1u);
}

}  // namespace
}  // namespace host::ads
