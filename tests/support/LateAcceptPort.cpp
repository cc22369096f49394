/*
 * Holds a loopback listener closed to new clients by filling its accept queue with connections of
 * its own, then serves from a background thread. The constructor binds and fills, openAfter()
 * starts the thread, and serve() waits out the delay, drops the fillers and answers requests in a
 * poll loop. The destructor raises a flag under the mutex and joins the thread before it closes
 * the sockets the thread uses.
 */
#include "tests/support/LateAcceptPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

namespace testing_support {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

/// True when a non-blocking connect completes within the wait.
bool connects(int fd, int port, int waitMs) {
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, waitMs) != 1) return false;
    // A failed connect also makes the socket writable, so the pending error decides.
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

LateAcceptPort::LateAcceptPort(std::string body) : body_(std::move(body)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose; getsockname below reads the choice back.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // Backlog 0: the queue holds one finished connection, which the fillers below take.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 0) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listenFd_ >= 0) ::close(listenFd_);
        throw std::runtime_error("late-accept port: bind failed");
    }
    port_ = ntohs(address.sin_port);
    // Fill the queue until a connection no longer gets through (bounded, whatever the kernel's rounding).
    for (int i = 0; i < 16; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) break;
        fillers_.push_back(fd);
        if (!connects(fd, port_, 200)) return;
    }
    throw std::runtime_error("late-accept port: the listen queue does not fill");
}

LateAcceptPort::~LateAcceptPort() {
    {
        // Setting the flag under the lock keeps serve() from missing the wake-up between its check
        // and its wait.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : fillers_) ::close(fd);
    ::close(listenFd_);
}

std::string LateAcceptPort::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LateAcceptPort::openAfter(std::chrono::milliseconds delay) {
    // Fixed before the thread starts, so thread start-up does not lengthen the delay.
    const auto from = std::chrono::steady_clock::now() + delay;
    thread_ = std::thread([this, from] { serve(from); });
}

void LateAcceptPort::serve(std::chrono::steady_clock::time_point from) {
    {
        std::unique_lock lock(mutex_);
        // Returns true only when stopping; reaching the deadline gives false and serving begins.
        if (changed_.wait_until(lock, from, [this] { return stopping_; })) return;
    }
    // The fillers hang up; their queued ends read as closed once accepted.
    for (int fd : fillers_) ::close(fd);
    // Emptied so that the destructor does not close these numbers again, which may by then belong
    // to other sockets.
    fillers_.clear();

    std::map<int, std::string> clients;  // accepted socket -> what it sent so far
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_.size()) +
        "\r\nConnection: close\r\n\r\n" + body_;
    while (true) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        std::vector<pollfd> watched{{listenFd_, POLLIN, 0}};
        for (const auto& entry : clients) watched.push_back({entry.first, POLLIN, 0});
        // The 20 ms limit bounds how long a stop request goes unnoticed while no socket is active.
        if (::poll(watched.data(), watched.size(), 20) <= 0) continue;
        if ((watched[0].revents & POLLIN) != 0) {
            if (const int fd = ::accept(listenFd_, nullptr, nullptr); fd >= 0) clients[fd];
        }
        // Entry 0 is the listener. A client accepted in this round is first watched in the next.
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            const int fd = watched[i].fd;
            char buffer[1024];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            std::string& got = clients[fd];
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
            // A request may arrive in pieces, so the blank line ending its headers is sought in
            // everything received so far.
            const bool complete = got.find("\r\n\r\n") != std::string::npos;
            if (complete) {
                // MSG_NOSIGNAL turns a write to a departed client into an error instead of a
                // SIGPIPE.
                [[maybe_unused]] const ssize_t sent = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                ++answered_;
            }
            // A filler's end reads 0 bytes, so it is closed here without being counted as
            // answered.
            if (complete || n <= 0) {
                ::close(fd);
                clients.erase(fd);
            }
        }
    }
    for (const auto& entry : clients) ::close(entry.first);
}

}  // namespace testing_support
