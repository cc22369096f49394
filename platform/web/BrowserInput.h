#pragma once

#include <optional>

#include "platform/math/Math.h"
#include "platform/web/BrowserKeyMap.h"

namespace host {
class World;
}

namespace host::web {

class BrowserCanvas;

/// The page's touches, mouse and keys into the game, between frames, as the desktop window
/// delivers its mouse and keys. A finger is a press where it lands and, when it lifts, a release
/// at the same place: a tap where it landed. A finger landing while another is down first
/// finishes the other's tap, so that every finger counts as a tap where it landed, in order.
class BrowserInput {
public:
    BrowserInput(World& world, const BrowserCanvas& canvas);
    ~BrowserInput();
    BrowserInput(const BrowserInput&) = delete;
    BrowserInput& operator=(const BrowserInput&) = delete;

    // The page's events, in page (CSS) pixels; public for the callbacks that receive them.
    void fingerDown(long id, float x, float y);
    void fingerUp(long id);
    void fingersCancelled();
    void mouseDown(float x, float y);
    void mouseUp(float x, float y);
    /// True when the key was the game's (the page then does nothing else with it).
    bool key(const char* code, const char* text, bool down, bool repeat, bool modified);
    void focusLost();

private:
    void finishPress(std::optional<Vec2> at);
    void updateAxes();

    World& world_;
    const BrowserCanvas& canvas_;
    BrowserKeyMap keys_;
    Vec2 axes_{0.0f};
    // The finger or the mouse that holds the press, and where it landed.
    bool pressed_ = false;
    bool byFinger_ = false;
    long finger_ = 0;
    Vec2 landed_{0.0f};
};

}  // namespace host::web
