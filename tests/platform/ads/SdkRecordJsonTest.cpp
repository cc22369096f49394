/*
 * Pins the exact one-line JSON that toString writes for call and event records. The records are
 * filled by hand, without an SDK, so a failure here points at the text format or at the request
 * and configuration builders. Expected strings are compared whole, which makes key order, number
 * format and left-out keys part of the check.
 */
#include "platform/ads/AdRequestBuilder.h"
#include "platform/ads/RequestConfigurationBuilder.h"
#include "platform/ads/SdkCall.h"
#include "platform/ads/SdkEvent.h"

#include <gtest/gtest.h>

#include <string>

namespace host::ads {
namespace {

// Fields not set here keep their defaults: an untouched time is written as 0.0, and a record
// without an ad or format leaves out both keys.
SdkCall callOf(SdkCallKind kind, AdId id = 0, std::optional<AdFormat> format = std::nullopt) {
    SdkCall c;
    c.kind = kind;
    c.adId = id;
    c.format = format;
    return c;
}

struct JsonCase {
    const char* name;
    SdkCall call;
    std::string expected;
};

TEST(SdkRecordJson, CallsWriteOneLineWithTheirOwnDetailsOnly) {
    SdkCall load = callOf(SdkCallKind::LoadAd, 2, AdFormat::Interstitial);
    // Must print as 0.1; the same float widened to double would print as 0.10000000149 and further
    // digits.
    load.time = 0.1f;
    // Order and repeats must survive: the network sees the extras as given.
    load.request = AdRequestBuilder()
                       .addKeyword("game")
                       .addKeyword("car")
                       .addExtra("npa", "1")
                       .addExtra("b", "x")
                       .addExtra("npa", "0")
                       .build();
    // The tag is left unset here, which drops its key from the text instead of writing false.
    SdkCall config = callOf(SdkCallKind::SetRequestConfiguration);
    config.configuration = RequestConfigurationBuilder().setMaxAdContentRating(MaxAdContentRating::T).build();
    SdkCall child = callOf(SdkCallKind::SetRequestConfiguration);
    child.configuration = RequestConfigurationBuilder()
                              .setMaxAdContentRating(MaxAdContentRating::G)
                              .setTagForChildDirectedTreatment(true)
                              .build();
    SdkCall banner = callOf(SdkCallKind::CreateBanner, 1, AdFormat::Banner);
    banner.adUnitId = "pub/1";
    banner.time = 2.5f;
    SdkCall init = callOf(SdkCallKind::Initialize);
    init.appId = "pub~7";
    // Ignored is written when true; the other cases, where it stays false, show no such key.
    SdkCall again = callOf(SdkCallKind::DestroyAgain, 1, AdFormat::Banner);
    again.ignored = true;
    // The answer is written even when false, unlike ignored.
    SdkCall asked = callOf(SdkCallKind::IsLoaded, 3, AdFormat::Interstitial);

    const JsonCase cases[] = {
        {"load", load,
         R"({"call":"loadAd","ad":2,"format":"interstitial","time":0.1,"keywords":["game","car"],)"
         R"("extras":[["npa","1"],["b","x"],["npa","0"]]})"},
        {"rating only", config,
         R"({"call":"setRequestConfiguration","time":0.0,"configuration":{"maxAdContentRating":"T"}})"},
        {"child-directed", child,
         R"({"call":"setRequestConfiguration","time":0.0,"configuration":{"maxAdContentRating":"G",)"
         R"("tagForChildDirectedTreatment":true}})"},
        {"banner", banner,
         R"({"call":"createBanner","ad":1,"format":"banner","time":2.5,"adUnitId":"pub/1","size":"SmartBanner","position":"Top"})"},
        {"initialize", init, R"({"call":"initialize","time":0.0,"appId":"pub~7"})"},
        {"destroy again", again, R"({"call":"destroyAgain","ad":1,"format":"banner","time":0.0,"ignored":true})"},
        {"isLoaded", asked, R"({"call":"isLoaded","ad":3,"format":"interstitial","time":0.0,"answer":false})"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toString(c.call), c.expected);
    }
}

TEST(SdkRecordJson, FailureEventCarriesItsMessage) {
    const SdkEvent failed{SdkEventKind::FailedToLoad, 1, AdFormat::Banner, 0.5f, "No \"fill\""};
    EXPECT_EQ(toString(failed),
              R"({"event":"failedToLoad","ad":1,"format":"banner","time":0.5,"message":"No \"fill\""})");
    // Here the message is empty and its key is left out; above, the inner quotes come out escaped.
    const SdkEvent closed{SdkEventKind::Closed, 2, AdFormat::Interstitial, 3.5f, ""};
    EXPECT_EQ(toString(closed), R"({"event":"closed","ad":2,"format":"interstitial","time":3.5})");
}

}  // namespace
}  // namespace host::ads
