#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace region_test {

/// A real HTTP server on 127.0.0.1 (ephemeral port) answering GET /geo with the body the test
/// set. While held, an answer waits (up to 10 s of real time) until the test releases it.
class GeoServer {
public:
    GeoServer();
    ~GeoServer();
    GeoServer(const GeoServer&) = delete;
    GeoServer& operator=(const GeoServer&) = delete;

    std::string url() const;
    void answer(std::string body, int status = 200);
    void hold();
    void release();
    /// Requests that reached the handler.
    int requests() const;

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string body_;
    int status_ = 200;
    bool held_ = false;
    int requests_ = 0;
};

/// A loopback port with a bound socket that never listens: connecting is refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string url() const;

private:
    int fd_ = -1;
    int port_ = -1;
};

} // namespace region_test
