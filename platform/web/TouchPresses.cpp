#include "platform/web/TouchPresses.h"

#include "platform/ui/PointerInput.h"

namespace host::web {

namespace {

// Far outside any screen: a press ended there activates nothing.
constexpr Vec2 kNowhere{-1.0e6f, -1.0e6f};

}  // namespace

void TouchPresses::finish(std::optional<Vec2> at) {
    if (!pressed_) return;
    pressed_ = false;
    pointerUp(world_, at.value_or(kNowhere));
}

void TouchPresses::press(Vec2 at, bool byFinger, long id) {
    // The press before this one counts as its tap now.
    finish(landed_);
    pressed_ = true;
    byFinger_ = byFinger;
    finger_ = id;
    landed_ = at;
    pointerDown(world_, at);
}

void TouchPresses::fingerDown(long id, std::optional<Vec2> at) {
    if (at) press(*at, true, id);
}

void TouchPresses::fingerUp(long id) {
    if (pressed_ && byFinger_ && finger_ == id) finish(landed_);
}

void TouchPresses::fingersCancelled() {
    if (pressed_ && byFinger_) finish(std::nullopt);
}

void TouchPresses::mouseDown(std::optional<Vec2> at) {
    if (at) press(*at, false, 0);
}

void TouchPresses::mouseUp(Vec2 at) {
    // Only a press that began on the game ends there, wherever the release is.
    if (pressed_ && !byFinger_) finish(at);
}

void TouchPresses::cancel() { finish(std::nullopt); }

}  // namespace host::web
