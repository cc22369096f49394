#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace testing_support {

/// Serves an httplib server on 127.0.0.1 (an ephemeral port) from its own thread. Routes go on
/// server() before start(); stop() before anything the handlers use goes away.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *server_; }
    void start();
    void stop();
    int port() const { return port_; }
    std::string url(std::string_view path) const;

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = -1;
    std::thread thread_;
};

/// A loopback port with a bound socket that never listens: connecting to it is refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }
    std::string url(std::string_view path) const;

private:
    int fd_ = -1;
    int port_ = -1;
};

}  // namespace testing_support
