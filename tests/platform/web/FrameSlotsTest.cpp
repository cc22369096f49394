#include "platform/web/FrameSlots.h"

#include <gtest/gtest.h>

namespace host::web {
namespace {

// How many game frames a run of animation frames every `interval` ms for `total` ms takes.
int framesOver(double interval, double jitter, double total) {
    FrameSlots slots;
    int frames = 0;
    int tick = 0;
    for (double t = 1000.0; t < 1000.0 + total; t += interval, ++tick) {
        // Alternating early and late, as a display's clock does.
        const double now = t + (tick % 2 == 0 ? jitter : -jitter);
        if (slots.due(now)) ++frames;
    }
    return frames;
}

TEST(FrameSlots, SixtyGameFramesASecondWhateverTheDisplay) {
    struct Case {
        double hz;
        double jitter;
    };
    for (const Case c : {Case{60, 0}, Case{60, 1.5}, Case{120, 0}, Case{120, 1}, Case{144, 0.5}, Case{240, 0}}) {
        const int frames = framesOver(1000.0 / c.hz, c.jitter, 10000.0);
        EXPECT_NEAR(frames, 600, 3) << c.hz << " Hz, jitter " << c.jitter;
    }
}

TEST(FrameSlots, ASlowDisplayIsNotCaughtUpWithBursts) {
    // 30 animation frames a second: each runs one game frame, never two.
    EXPECT_NEAR(framesOver(1000.0 / 30.0, 0, 10000.0), 300, 1);
    // After a stall (a tab in the background) the schedule starts afresh.
    FrameSlots slots;
    EXPECT_TRUE(slots.due(0));
    EXPECT_TRUE(slots.due(5000));
    EXPECT_FALSE(slots.due(5005));
    EXPECT_TRUE(slots.due(5017));
}

}  // namespace
}  // namespace host::web
