#pragma once

namespace host {

/// Game time of the host. Game time is scaled by the time scale; a scale of 0 stops it.
class Time {
public:
    /// Seconds of game time since start.
    float time() const { return static_cast<float>(time_); }
    double timeAsDouble() const { return time_; }
    /// Scaled seconds since the previous frame (inside a fixed step: the fixed step).
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    /// Average of recent frame times.
    float smoothDeltaTime() const { return smoothDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    long long frameCount() const { return frameCount_; }

private:
    friend class World;
    double time_ = 0.0;
    float deltaTime_ = 0.0f;
    float smoothDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    float fixedDeltaTime_ = 0.02f;
    double fixedAccumulator_ = 0.0;
    long long frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace host
