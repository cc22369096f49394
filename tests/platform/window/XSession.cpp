/*
 * Drives an X display from outside through one Xlib connection: finds a window by its title, reads
 * its place and pixels, and injects pointer and key input. open() has to succeed first, because
 * the methods after it use display_ without a check. findWindow() then gives the id that the
 * per-window methods take, and geometry() gives the root coordinates that click() works in.
 * Methods that send input or requests end with XSync, so the server has handled them on return,
 * though the target program may not have read its events yet.
 */
#include "tests/platform/window/XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace window_test {

XSession::~XSession() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

// When only the test extension is missing, the connection stays in display_ and the destructor
// closes it.
bool XSession::open(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
}

// Looks only at direct children of the root, which is where top-level windows sit when no window
// manager reparents them.
unsigned long XSession::findWindow(const std::string& prefix) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    // XQueryTree lists children from the bottom of the stack to the top, so the lowest match wins.
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
            // rfind from position 0 can match only at the start: "Game" finds "Game - Menu" but
            // not "My Game".
            if (std::string(name).rfind(prefix, 0) == 0) found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

XSession::Geometry XSession::geometry(unsigned long window) {
    XWindowAttributes attributes;
    Geometry g;
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return g;
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's corner (0, 0) is
    // translated to the root instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

std::vector<std::uint8_t> XSession::capture(unsigned long window, int width, int height) {
    std::vector<std::uint8_t> rgba;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return rgba;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // The image's own masks pick the channels: with red_mask 0xff0000 there are 16
            // trailing zero bits, so pixel 0x123456 gives red 0x12.
            out[0] = static_cast<std::uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            out[1] = static_cast<std::uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            out[2] = static_cast<std::uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return rgba;
}

std::string XSession::title(unsigned long window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        text = name;
        XFree(name);
    }
    return text;
}

void XSession::click(int x, int y) {
    // The pointer moves first because a fake button event happens wherever the pointer is; -1
    // means the screen it is on now.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void XSession::key(const char* name) {
    // Only the key itself is pressed, without Shift, so "A" acts like "a" where both share a key.
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

void XSession::resize(unsigned long window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    XSync(display_, False);
}

void XSession::close(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window, which decides
    // itself whether to close.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

}  // namespace window_test
