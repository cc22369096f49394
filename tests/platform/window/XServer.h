#pragma once

#include <string>

#include <sys/types.h>

namespace window_test {

/// A virtual X server (Xvfb) of the test's own, on a display it picks free itself.
class XServer {
public:
    /// The Xvfb program on PATH, "" when there is none.
    static std::string program();

    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    /// Starts the server with a screen of `size` ("WxHxDEPTH") and waits until it takes
    /// clients; false with the reason.
    bool start(std::string& error, const std::string& size = "1920x1080x24");
    /// ":N", for DISPLAY.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace window_test
