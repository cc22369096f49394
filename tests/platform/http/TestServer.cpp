/*
 * Sets up the routes of the test server and the signals by which tests and handlers wait for each
 * other. Handlers run on the server's threads, so the released flag, the held count and the
 * records of broken connections are guarded by one mutex, and each change wakes the waiters on one
 * condition variable. A test usually waits for the held count, acts on its client, calls
 * release(), and then asks which connections broke.
 */
#include "tests/platform/http/TestServer.h"

#include <httplib.h>

namespace host::test {

TestServer::TestServer() {
    httplib::Server& server = http_.server();
    // One request per connection, so no server thread stays tied to a connection that is merely
    // kept alive.
    server.set_keep_alive_max_count(1);

    server.Get("/json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"countryCode":"DE","longitude":"13.4","latitude":"52.5",})", "application/json");
    });
    server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        // Without the parameter the body stays empty; ?size=20 gives twenty bytes.
        const std::size_t size = req.has_param("size") ? std::stoul(req.get_param_value("size")) : 0;
        if (size > 0) res.set_content(std::string(size, 'e'), "text/plain");
    });
    server.Get(R"(/header/([\w-]+))", [](const httplib::Request& req, httplib::Response& res) {
        // A header the request lacks yields an empty body with status 200, not an error.
        res.set_content(req.get_header_value(req.matches[1]), "text/plain");
    });
    server.Get("/redirect",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    server.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
    });
    server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
            const std::string piece(4096, 'y');
            // Bounded at 256 MiB, or 65536 pieces of 4096 bytes, so that a client that never hangs
            // up still lets the thread finish.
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
    server.Get(R"(/hold/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
        // Copied into the provider below, which runs after this handler has returned.
        const std::string id = req.matches[1];
        res.set_chunked_content_provider("text/plain", [this, id](std::size_t, httplib::DataSink& sink) {
            {
                // The lock must end with this block: waitReleased() takes the same mutex, which a
                // thread can't lock twice.
                std::unique_lock lock(mutex_);
                ++held_;
                changed_.notify_all();
            }
            // The result is ignored, so after ten seconds the body goes out even without a
            // release().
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
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        waitReleased(std::chrono::seconds(10));
        res.set_content("late", "text/plain");
    });

    // Started last, so that no request can arrive before its route exists.
    http_.start();
}

TestServer::~TestServer() {
    // Frees the handlers still waiting, so that they needn't sit out their ten seconds while the
    // server stops.
    release();
    http_.stop();
}

void TestServer::release() {
    const std::lock_guard lock(mutex_);
    // Never reset: /hold and /slow requests that arrive later don't wait at all.
    released_ = true;
    changed_.notify_all();
}

int TestServer::heldCount() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

bool TestServer::waitUntilGone(const std::string& id, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The condition is checked before the first wait, so a connection that broke before this call
    // is found at once.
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

}  // namespace host::test
