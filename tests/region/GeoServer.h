#pragma once

#include "tests/support/LoopbackServer.h"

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
    /// The last request's target (path and query) and its X-Api-Key header.
    std::string lastTarget() const;
    std::string lastApiKeyHeader() const;

private:
    testing_support::LoopbackServer http_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string body_;
    int status_ = 200;
    bool held_ = false;
    int requests_ = 0;
    std::string lastTarget_;
    std::string lastApiKeyHeader_;
};

/// A port that refuses connections, with the URL of its geolocation path.
class RefusingPort {
public:
    std::string url() const { return port_.url("/geo"); }

private:
    testing_support::RefusingPort port_;
};

}  // namespace region_test
