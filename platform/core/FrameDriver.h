#pragma once

#include <chrono>

namespace host {

class World;

/// Drives the world's frames at a fixed 60 frames per second of game input.
class FrameDriver {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    enum class Pacing {
        /// As fast as possible, except that a frame takes at least its wall-clock slot while an
        /// HTTP request is in flight: the network gets real time to answer, so a loopback answer
        /// always arrives long before the game's first poll.
        Deterministic,
        /// Every frame waits for its slot of the wall clock.
        Realtime,
        /// The caller keeps the wall clock's slots (a browser's animation frames): a frame never
        /// waits.
        External,
    };

    FrameDriver(host::World& world, Pacing pacing) : world_(world), pacing_(pacing) {}

    /// One frame of kFrameSeconds.
    void step();
    long long framesRun() const { return frames_; }
    /// When the last frame began, after any wait for its slot: what follows is the frame's own work.
    std::chrono::steady_clock::time_point lastFrameBegun() const { return begun_; }

private:
    using Clock = std::chrono::steady_clock;

    host::World& world_;
    Pacing pacing_;
    Clock::time_point next_{};
    Clock::time_point begun_{};
    long long frames_ = 0;
};

}  // namespace host
