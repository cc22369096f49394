/*
 * Checks how a load record picks up consent keys from the preferences store. The store is reached
 * through a callback given to setPreferences, and its keys are read when an ad loads, not when the
 * callback is installed.
 */
#include "platform/ads/AdRequestBuilder.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/log/Log.h"
#include "platform/prefs/MemoryPreferencesBackend.h"
#include "platform/prefs/PreferencesStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace host::ads {
namespace {

struct ConsentFixture : ::testing::Test {
    Log log;
    PreferencesStore store{std::make_unique<MemoryPreferencesBackend>(), log};
    SimulatedAdsSdk sdk;

    /// The record of one interstitial load made now.
    SdkCall load() {
        auto ad = sdk.createInterstitial("unit");
        ad->loadAd(AdRequestBuilder().addKeyword("game").build());
        // Returned by value, so a record kept by a test stays as it was when later loads add more.
        return sdk.calls().back();
    }
};

TEST_F(ConsentFixture, EachLoadCarriesTheKeysInTheStoreAtThatMoment) {
    sdk.setPreferences([this] { return &store; });
    const SdkCall before = load();
    EXPECT_TRUE(before.readConsent);
    EXPECT_FALSE(before.tcString);
    EXPECT_FALSE(before.gdprApplies);
    // A store without the keys is written as explicit nulls; with no store the keys are left out.
    EXPECT_NE(toString(before).find(R"("tcString":null,"gdprApplies":null)"), std::string::npos) << toString(before);

    store.setInt("IABTCF_gdprApplies", 1);
    store.setString("IABTCF_TCString", "CQ.IF");
    const SdkCall after = load();
    EXPECT_EQ(after.tcString, "CQ.IF");
    EXPECT_EQ(after.gdprApplies, 1);
    EXPECT_NE(toString(after).find(R"("tcString":"CQ.IF","gdprApplies":1)"), std::string::npos) << toString(after);
}

TEST_F(ConsentFixture, WithoutAStoreTheRecordSaysNothingOfConsent) {
    const SdkCall call = load();
    EXPECT_FALSE(call.readConsent);
    EXPECT_EQ(toString(call).find("tcString"), std::string::npos);
}

}  // namespace
}  // namespace host::ads
