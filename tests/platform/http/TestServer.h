#pragma once

#include "tests/support/LoopbackServer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace host::test {

/// A real HTTP server on 127.0.0.1 (ephemeral port), serving from its own threads:
///   /json                 a small JSON answer
///   /status/<n>?size=<k>  status n with a body of k bytes
///   /header/<name>        the value of the request's header <name>
///   /redirect             302 to a file:// URL
///   /sized/<n>            a body of exactly n bytes with a Content-Length
///   /endless              a chunked body that never ends
///   /hold/<id>            headers at once, the body ("held-" x heldPieces) only after release()
///   /slow                 the whole answer only after release()
class TestServer {
public:
    static constexpr int heldPieces = 40;

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string url(std::string_view path) const { return http_.url(path); }
    int port() const { return http_.port(); }

    /// Lets every held and slow answer go on.
    void release();
    /// Held answers that have reached their wait.
    int heldCount() const;
    /// Waits (real time, bounded) until writing the held answer <id> failed because its client went away.
    bool waitUntilGone(const std::string& id, std::chrono::milliseconds limit = std::chrono::seconds(5));
    bool isGone(const std::string& id) const;
    /// The endless body was cut off by its client.
    bool waitUntilEndlessCut(std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    bool waitReleased(std::chrono::milliseconds limit);

    testing_support::LoopbackServer http_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int held_ = 0;
    std::set<std::string> gone_;
    bool endlessCut_ = false;
};

using ClosedPort = testing_support::RefusingPort;

}  // namespace host::test
