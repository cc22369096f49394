#pragma once

#include "platform/ui/KeyAxes.h"
#include "platform/web/BrowserKeyMap.h"
#include "platform/web/TouchPresses.h"

namespace host {
class World;
}

namespace host::web {

class BrowserCanvas;

/// The page's touches, mouse and keys into the game, between frames, as the desktop window
/// delivers its mouse and keys; the fingers as taps where they land (TouchPresses).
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
    void updateAxes();

    World& world_;
    const BrowserCanvas& canvas_;
    BrowserKeyMap keys_;
    TouchPresses presses_;
    KeyAxes axes_;
};

}  // namespace host::web
