#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace window_test {

/// A client of the X server that acts as the player's hands and as a window manager: finds
/// windows, clicks and presses keys through the X test extension, and asks a window to close.
class XSession {
public:
    struct Geometry {
        int x = 0;  // on the root window
        int y = 0;
        int width = 0;
        int height = 0;
    };

    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    /// False when the display cannot be opened or has no test extension.
    bool open(const std::string& display);
    /// A shown top-level window whose title starts with `prefix`; 0 while there is none.
    unsigned long findWindow(const std::string& prefix);
    Geometry geometry(unsigned long window);
    std::string title(unsigned long window);
    /// What the window shows, as R, G, B, A bytes row by row (A 255); empty when it cannot be read.
    std::vector<std::uint8_t> capture(unsigned long window, int width, int height);
    /// The left button pressed and released at a point of the root window.
    void click(int x, int y);
    /// The key (an X key name: "F1", "Tab", "a") pressed and released.
    void key(const char* name);
    /// Resizes the window, as a window manager does when its edge is dragged.
    void resize(unsigned long window, int width, int height);
    /// Asks the window to close, as a window manager does when its close box is pressed.
    void close(unsigned long window);

private:
    ::_XDisplay* display_ = nullptr;
};

}  // namespace window_test
