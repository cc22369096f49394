#include "region/CountryDetection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/FrameDriver.h"
#include "platform/http/HttpClient.h"
#include "tests/region/DetectionStage.h"
#include "tests/region/GeoServer.h"
#include "tests/support/LateAcceptPort.h"

namespace {

using region_test::DetectionStage;
using region_test::GeoServer;
using region_test::kFirstLineSaved;
using region_test::kNotLocated;
using Lines = std::vector<std::string>;

constexpr const char* kAnswerFR = R"({"countryCode":"FR","longitude":"2","latitude":"46",})";
constexpr const char* kLocatedFR = "CountryDetection.Locate: Located! - FR, France, Europe";
constexpr float kFrame = testing_support::TestWorld::kFrame;

/// The frame whose poll gives up, for a locate started before the first frame at 60 frames per
/// second: polls every 0.2 s are every 12 frames; the poll at 8 s (frame 480) is not past the
/// limit, so the first one after more than 8 s is at 8.2 s, frame 492.
constexpr long long kGiveUpFrame = 492;

class CountryDetectionTimingTest : public ::testing::Test {
protected:
    GeoServer server;
    DetectionStage stage;
    const long long giveUp = kGiveUpFrame;
};

TEST_F(CountryDetectionTimingTest, UnansweredRequestIsGivenUpAtTheFirstPollAfterEightSeconds) {
    server.hold();
    CountryDetection& d = stage.detector(server.url());
    ASSERT_TRUE(stage.reach(server));
    ASSERT_TRUE(stage.runUntilDone(d, 1000));

    EXPECT_EQ(stage.t.world.time().frameCount(), giveUp);
    const float elapsed = stage.t.world.time().time();
    EXPECT_GT(elapsed, 8.0f);
    EXPECT_LE(elapsed, 8.2f + 2 * kFrame) << "polls are 0.2 s apart";
    EXPECT_EQ(stage.t.lines(), (Lines{kFirstLineSaved, kNotLocated}));
    EXPECT_EQ(d.statusMessage, "Could not determine Location");
    EXPECT_EQ(stage.t.world.http().pendingCount(), 0u) << "the given-up request is dropped";
    EXPECT_EQ(stage.t.world.activeSceneName(), "Menu");
    EXPECT_EQ(stage.prefs().getInt("NPA"), 0);

    // A late answer changes nothing.
    server.release();
    stage.t.frames(60);
    EXPECT_EQ(stage.t.lines(), (Lines{kFirstLineSaved, kNotLocated}));
    EXPECT_EQ(d.countryCode, "XX");
}

TEST_F(CountryDetectionTimingTest, AnswerJustBeforeTheGiveUpPollIsUsed) {
    server.answer(kAnswerFR);
    server.hold();
    CountryDetection& d = stage.detector(server.url());
    ASSERT_TRUE(stage.reach(server));
    stage.t.frames(static_cast<int>(giveUp - 1));
    ASSERT_FALSE(d.done);
    EXPECT_GT(stage.t.world.time().time() + kFrame, 8.0f) << "the next frame is past the limit";

    server.release();
    ASSERT_TRUE(stage.awaitTransfers());
    stage.t.frames(1);
    ASSERT_TRUE(d.done);
    EXPECT_EQ(stage.t.lines(), (Lines{kFirstLineSaved, "CountryCode from IP: FR", kLocatedFR}));
    EXPECT_EQ(stage.prefs().getString("CountryCode"), "FR");
    EXPECT_TRUE(stage.panel->activeSelf());
}

// Scripted answers complete at an exact pump (one per frame), so the boundary is checked frame by frame.
TEST_F(CountryDetectionTimingTest, OnlyAnAnswerBeforeTheGiveUpPollCounts) {
    const std::string url = "http://geo.invalid/json";
    struct Case {
        long long pumps;
        const char* result;
    };
    const Case cases[] = {{1, kLocatedFR}, {giveUp - 1, kLocatedFR}, {giveUp, kLocatedFR}, {giveUp + 1, kNotLocated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer at frame " << c.pumps);
        DetectionStage s;
        s.t.world.http().script(url, host::HttpScript::answer(kAnswerFR, static_cast<std::size_t>(c.pumps)));
        CountryDetection& d = s.detector(url);
        ASSERT_TRUE(s.runUntilDone(d, 1000));
        EXPECT_EQ(s.t.lines().back(), c.result);
        EXPECT_LE(s.t.world.time().frameCount(), giveUp);
    }
}

// The connection is set up only after 6 s of wall time, while frames take their real 1/60 s as in
// a played game: the answer still comes inside the game's window and is used.
TEST_F(CountryDetectionTimingTest, ConnectionSetUpLateInsideTheWindowIsUsed) {
    testing_support::LateAcceptPort late(kAnswerFR);
    late.openAfter(std::chrono::seconds(6));
    const auto begun = std::chrono::steady_clock::now();
    CountryDetection& d = stage.detector(late.url("/json"));
    host::FrameDriver driver(stage.t.world, host::FrameDriver::Pacing::Deterministic);
    while (!d.done && driver.framesRun() < 1000) driver.step();

    ASSERT_TRUE(d.done);
    EXPECT_GT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5)) << "the connection was late";
    EXPECT_LE(stage.t.world.time().frameCount(), giveUp);
    EXPECT_EQ(stage.t.lines(), (Lines{kFirstLineSaved, "CountryCode from IP: FR", kLocatedFR}));
    EXPECT_EQ(late.answered(), 1);
    EXPECT_TRUE(stage.panel->activeSelf());
    EXPECT_FALSE(stage.prefs().hasKey("NPA"));
}

TEST_F(CountryDetectionTimingTest, GameTimeNotFramesBoundsTheWait) {
    server.hold();
    stage.t.world.time().setTimeScale(0.0f);
    CountryDetection& d = stage.detector(server.url());
    stage.t.frames(2000);
    EXPECT_FALSE(d.done) << "no game time has passed";
    stage.t.world.time().setTimeScale(2.0f);
    ASSERT_TRUE(stage.runUntilDone(d, 1000));
    EXPECT_GT(stage.t.world.time().time(), 8.0f);
    EXPECT_LT(stage.t.world.time().time(), 8.5f);
}

TEST_F(CountryDetectionTimingTest, DestroyedDetectorDropsItsRequest) {
    server.hold();
    CountryDetection& d = stage.detector(server.url());
    ASSERT_TRUE(stage.reach(server));
    stage.t.world.destroy(d.gameObject());
    stage.t.frames(1);
    EXPECT_EQ(stage.t.world.http().pendingCount(), 0u);
    server.release();
    stage.t.frames(600);
    EXPECT_EQ(stage.t.lines(), Lines{kFirstLineSaved});
}

}  // namespace
