/*
 * Serves one fixed JSON answer over loopback HTTP. start() stores the answer and binds the port,
 * then gives the blocking accept loop to a thread, which the destructor stops and joins. The
 * handler reads answer_ without a lock because start() sets it before the thread exists.
 */
#include "app/OfflineGeoResponder.h"

#include <chrono>

#include <httplib.h>

#include "app/OfflineGeoAnswer.h"

OfflineGeoResponder::OfflineGeoResponder() = default;

OfflineGeoResponder::~OfflineGeoResponder() {
    // Without a thread, start() was not called or could not bind, and server_ is null.
    if (!thread_.joinable()) return;
    // A stop before the thread has entered its accept loop would be lost, so wait for either.
    while (!server_->is_running() && !finished_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    thread_.join();
}

std::string OfflineGeoResponder::answerFor(const std::string& countryCode) { return offlineGeoAnswer(countryCode); }

bool OfflineGeoResponder::start(const std::string& countryCode, std::string& error) {
    answer_ = answerFor(countryCode);
    server_ = std::make_unique<httplib::Server>();
    server_->Get(".*", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(answer_, "application/json");
    });
    const int port = server_->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        error = "cannot open the geolocation responder on 127.0.0.1";
        server_.reset();
        return false;
    }
    url_ = "http://127.0.0.1:" + std::to_string(port) + "/json";
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        // Set even when listening fails at once, so the destructor's wait ends.
        finished_ = true;
    });
    return true;
}
