/*
 * Runs a local HTTP server on its own thread for client tests, with routes that answer at once,
 * redirect, stream at length, or wait for release(). Handlers and test code share a few flags and
 * counters under one mutex, and each change to them is announced through one condition variable. A
 * second type reserves a loopback port on which nothing listens.
 */
#include "tests/http/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace host::test {

TestServer::TestServer() {
    // A client that hangs up makes the server's next write fail; that must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    // One request per connection, so no idle kept-alive connection lingers between requests.
    server_.set_keep_alive_max_count(1);

    server_.Get("/json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"countryCode":"DE","longitude":"13.4","latitude":"52.5",})", "application/json");
    });
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        // The path picks the status and the optional size picks the body length:
        // /status/404?size=3 answers 404 with "eee", and without size no body is set.
        const std::size_t size = req.has_param("size") ? std::stoul(req.get_param_value("size")) : 0;
        if (size > 0) res.set_content(std::string(size, 'e'), "text/plain");
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
        // The target uses the file scheme, so a client that followed it would leave HTTP.
        res.set_redirect("file:///etc/passwd");
    });
    server_.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
    });
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
            const std::string piece(4096, 'y');
            // The cap of 256 MiB, or 65536 pieces of 4096 bytes, ends the loop even if the client
            // reads everything. A failed write means the client hung up, which is what
            // waitUntilEndlessCut() waits for.
            for (std::size_t sent = 0; sent < (std::size_t{256} << 20); sent += piece.size()) {
                if (!sink.write(piece.data(), piece.size())) {
                    const std::lock_guard lock(mutex_);
                    endlessCut_ = true;
                    changed_.notify_all();
                    return false;
                }
            }
            sink.done();
            return true;
        });
    });
    server_.Get(R"(/hold/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
        // Copied and captured by value, because the content provider runs after this handler has
        // returned.
        const std::string id = req.matches[1];
        res.set_chunked_content_provider("text/plain", [this, id](std::size_t, httplib::DataSink& sink) {
            {
                // The inner scope drops the lock before waitReleased(), which locks the same mutex
                // itself.
                std::unique_lock lock(mutex_);
                ++held_;
                changed_.notify_all();
            }
            // The result is ignored: without a release the answer still goes out after ten
            // seconds, so a worker is not held forever.
            waitReleased(std::chrono::seconds(10));
            // In pieces with pauses: a client that hung up shows as a failed write, not a lucky buffered one.
            for (int i = 0; i < heldPieces; ++i) {
                if (!sink.write("held-", 5)) {
                    const std::lock_guard lock(mutex_);
                    gone_.insert(id);
                    changed_.notify_all();
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            sink.done();
            return true;
        });
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        waitReleased(std::chrono::seconds(10));
        res.set_content("late", "text/plain");
    });

    // The system picks a free port, so servers running side by side do not collide.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: no port");
    // The socket already listens; connections queue until the accept loop runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs; without this wait a short test would hang in join.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    // Wakes waiting handlers first; they could otherwise keep the server busy for up to ten
    // seconds. Then stop() ends the accept loop, which lets join() return.
    release();
    server_.stop();
    thread_.join();
}

std::string TestServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TestServer::release() {
    const std::lock_guard lock(mutex_);
    // The flag stays set, so hold and slow requests that arrive later do not wait.
    released_ = true;
    changed_.notify_all();
}

int TestServer::heldCount() const {
    const std::lock_guard lock(mutex_);
    // A running total of hold requests, not the number waiting now: it does not drop when a
    // request finishes.
    return held_;
}

bool TestServer::waitUntilGone(const std::string& id, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before sleeping, so a client that is already gone gives true at
    // once; false means the limit passed first.
    return changed_.wait_for(lock, limit, [&] { return gone_.count(id) > 0; });
}

bool TestServer::isGone(const std::string& id) const {
    const std::lock_guard lock(mutex_);
    return gone_.count(id) > 0;
}

bool TestServer::waitUntilEndlessCut(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return endlessCut_; });
}

bool TestServer::waitReleased(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return released_; });
}

ClosedPort::ClosedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to choose, and getsockname() reads the choice back. Without a
    // listen() call connections are refused, while the bound socket keeps the port reserved.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error("closed port: bind failed");
    }
    port_ = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace host::test
