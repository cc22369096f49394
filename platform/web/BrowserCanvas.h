#pragma once

#include "platform/web/CanvasFit.h"

namespace host {
class World;
}

namespace host::web {

/// The page's canvas as the game's screen: its drawing buffer at the device's pixel ratio (or at
/// the size the settings give), its box on the page, and the density handed to the game; kept
/// in step when the page is resized or the phone turned.
class BrowserCanvas {
public:
    /// The canvas's element selector in the page.
    static constexpr const char* kSelector = "#canvas";

    BrowserCanvas(World& world, int fixedWidth, int fixedHeight, float fixedDpi);
    ~BrowserCanvas();
    BrowserCanvas(const BrowserCanvas&) = delete;
    BrowserCanvas& operator=(const BrowserCanvas&) = delete;

    /// The page as it is now, for the screen and density a run starts with (before the world
    /// has a canvas): 0 follows the page and the device.
    static CanvasFit measure(int fixedWidth, int fixedHeight, float fixedDpi);

    /// Reads the page's size and ratio and applies them; a resize calls it too.
    void refresh();
    const CanvasFit& fit() const { return fit_; }

private:
    World& world_;
    CanvasFit fit_;
};

}  // namespace host::web
