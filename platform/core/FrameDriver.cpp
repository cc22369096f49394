#include "platform/core/FrameDriver.h"

#include <thread>

#include "platform/core/World.h"
#include "platform/http/HttpClient.h"

namespace host {

void FrameDriver::step() {
    const auto slot = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    const bool pace =
        pacing_ == Pacing::Realtime || (pacing_ == Pacing::Deterministic && world_.http().pendingCount() > 0);
    if (pace && frames_ > 0 && Clock::now() < next_) std::this_thread::sleep_until(next_);
    const Clock::time_point begun = Clock::now();
    begun_ = begun;
    // The real-time schedule keeps its slots without drift; one missed by more than a frame
    // starts afresh rather than being caught up with a burst of frames.
    if (pacing_ == Pacing::Realtime && frames_ > 0 && begun - next_ < slot) {
        next_ += slot;
    } else {
        next_ = begun + slot;
    }
    world_.frame(kFrameSeconds);
    ++frames_;
}

}  // namespace host
