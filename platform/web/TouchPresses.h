#pragma once

#include <optional>

#include "platform/math/Math.h"

namespace host {
class World;
}

namespace host::web {

/// The page's fingers and mouse button as the game's one pointer. A finger is a press where it
/// lands and, when it lifts, a release at the same place: a tap where it landed, however it
/// moved meanwhile. A finger landing while another is down first finishes the other's tap, so
/// that several fingers count as taps where each landed, in the order they landed. The mouse
/// presses where it goes down and releases where it comes up, as in the desktop window.
class TouchPresses {
public:
    explicit TouchPresses(World& world) : world_(world) {}

    /// Points are the game's screen points; none for a finger or a button outside the game.
    void fingerDown(long id, std::optional<Vec2> at);
    void fingerUp(long id);
    /// The browser took the touches (a system gesture): the press ends activating nothing.
    void fingersCancelled();
    void mouseDown(std::optional<Vec2> at);
    /// `at` is clamped to the screen: a release outside still ends the press.
    void mouseUp(Vec2 at);
    /// The page lost the focus: a press held then ends activating nothing.
    void cancel();

private:
    void finish(std::optional<Vec2> at);
    void press(Vec2 at, bool byFinger, long id);

    World& world_;
    bool pressed_ = false;
    bool byFinger_ = false;
    long finger_ = 0;
    Vec2 landed_{0.0f};
};

}  // namespace host::web
