/*
 * Grants game frames against a stored deadline that moves only when one is granted.
 */
#include "platform/web/FrameSlots.h"

namespace host::web {

bool FrameSlots::due(double now) {
    if (!started_) {
        started_ = true;
        next_ = now + kSlotMilliseconds;
        return true;
    }
    if (now < next_ - kEarlyMilliseconds) return false;
    // Stepping from next_, not now, keeps small jitter from adding up.
    next_ = now - next_ < kSlotMilliseconds ? next_ + kSlotMilliseconds : now + kSlotMilliseconds;
    return true;
}

}  // namespace host::web
