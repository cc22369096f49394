#include "tests/region/GeoServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace region_test {

GeoServer::GeoServer() {
    // A client that hung up makes a later write fail; that must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    server_.Get("/geo", [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        ++requests_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return !held_; });
        res.status = status_;
        res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("geo server: no port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing before the accept loop runs.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

GeoServer::~GeoServer() {
    release();
    server_.stop();
    thread_.join();
}

std::string GeoServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/geo"; }

void GeoServer::answer(std::string body, int status) {
    const std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
}

void GeoServer::hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void GeoServer::release() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
}

int GeoServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

RefusingPort::RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error("refusing port: bind failed");
    }
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { ::close(fd_); }

std::string RefusingPort::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/geo"; }

} // namespace region_test
