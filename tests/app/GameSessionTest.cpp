// A session driven one frame at a time from outside, as a browser's animation frames drive it.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "app/RunOptions.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "tests/support/TempDirectory.h"

namespace {

class GameSessionTest : public ::testing::Test {
protected:
    // Five frames of the first start on a fresh store, with the world's own offline backends.
    GameSessionTest() {
        opt.frames = 5;
        opt.scenes = GAME_SCENE_DIR;
        opt.resources = GAME_RESOURCE_DIR;
        opt.prefs = store.string();
        backends.log = log;
        backends.stopSignal = [this] { return stop; };
    }

    std::unique_ptr<GameSession> session() {
        CheckedRunOptions checked;
        EXPECT_EQ(checkRunOptions(opt, checked), 0);
        return std::make_unique<GameSession>(opt, std::move(checked), backends);
    }

    TempDirectory temp{"session-test"};
    std::filesystem::path store = temp.path() / "prefs.db";
    std::shared_ptr<host::CaptureLogSink> log = std::make_shared<host::CaptureLogSink>();
    int stop = 0;
    RunOptions opt;
    SessionBackends backends;
};

TEST_F(GameSessionTest, FramesRunUntilTheLengthAndNoFurtherAndTheFinishSavesOnce) {
    auto s = session();
    ASSERT_EQ(s->start(), 0);
    int calls = 1;
    while (s->frame()) ++calls;
    // The call that runs the last frame already says the run is over.
    EXPECT_EQ(calls, 5);
    const double end = s->world().time().timeAsDouble();
    EXPECT_FALSE(s->frame());
    EXPECT_EQ(s->world().time().timeAsDouble(), end);
    EXPECT_FALSE(log->lines().empty());

    EXPECT_EQ(s->finish(), 0);
    EXPECT_EQ(s->world().prefs().saveReport().saves, 1);
    EXPECT_EQ(s->finish(), 0);
    EXPECT_EQ(s->world().prefs().saveReport().saves, 1);
    EXPECT_FALSE(s->frame());
}

TEST_F(GameSessionTest, AStopSignalEndsTheRunAtTheNextFrameAndTheStoreIsStillSaved) {
    opt.frames = 1000;
    auto s = session();
    ASSERT_EQ(s->start(), 0);
    EXPECT_TRUE(s->frame());
    stop = SIGTERM;
    EXPECT_FALSE(s->frame());
    EXPECT_EQ(s->finish(), 0);
    EXPECT_EQ(s->world().prefs().saveReport().saves, 1);
}

TEST_F(GameSessionTest, AFailedStartRunsNothingAndFinishesWithItsStatusWithoutTouchingTheStore) {
    opt.scene = "NoSuchScene";
    auto s = session();
    EXPECT_EQ(s->start(), 1);
    EXPECT_FALSE(s->frame());
    EXPECT_EQ(s->finish(), 1);
    EXPECT_FALSE(std::filesystem::exists(store));
}

}  // namespace
