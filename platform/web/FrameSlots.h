#pragma once

namespace host::web {

/// When a page's animation frames run a game frame: the game runs 60 frames a second of game
/// time whatever the display's rate, so a 120 Hz display runs one every other animation frame,
/// and nothing ever waits for a slot. A frame a little early (the display's clock jitters)
/// still takes its slot; one late by more than a slot starts the schedule afresh rather than
/// catching up with a burst.
class FrameSlots {
public:
    static constexpr double kSlotMilliseconds = 1000.0 / 60.0;
    /// How early, in milliseconds, an animation frame may come and still take the slot: enough
    /// for a 60 Hz display's jitter, too little for a 120 Hz display's frame in between.
    static constexpr double kEarlyMilliseconds = kSlotMilliseconds * 0.4;

    /// Whether a game frame runs at this animation frame (`now` in milliseconds, steady).
    bool due(double now);

private:
    bool started_ = false;
    double next_ = 0.0;
};

}  // namespace host::web
