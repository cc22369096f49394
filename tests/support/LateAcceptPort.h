#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

/// A loopback port whose listen queue is kept full, so that a new connection is not set up: the
/// kernel drops its handshake and the client retries (after 1 s, 3 s, 7 s ...). Once opened, the
/// port accepts every connection and answers each request with status 200 and `body`.
class LateAcceptPort {
public:
    explicit LateAcceptPort(std::string body = {});
    /// Stops serving and closes every socket.
    ~LateAcceptPort();
    LateAcceptPort(const LateAcceptPort&) = delete;
    LateAcceptPort& operator=(const LateAcceptPort&) = delete;

    std::string url(std::string_view path) const;
    /// Starts accepting `delay` of wall time from now.
    void openAfter(std::chrono::milliseconds delay);
    /// Requests answered so far.
    int answered() const { return answered_; }

private:
    void serve(std::chrono::steady_clock::time_point from);

    std::string body_;
    int listenFd_ = -1;
    int port_ = -1;
    std::vector<int> fillers_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::atomic<int> answered_{0};
};

}  // namespace testing_support
