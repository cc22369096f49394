/*
 * Serves GET /geo from a body and status set by the test and records what was asked, with one
 * mutex guarding the state that handler and test share.
 */
#include "tests/region/GeoServer.h"

#include <httplib.h>

namespace region_test {

GeoServer::GeoServer() {
    http_.server().Get("/geo", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        ++requests_;
        lastTarget_ = req.target;
        lastApiKeyHeader_ = req.get_header_value("X-Api-Key");
        changed_.notify_all();
        // Waiting gives up the mutex, so the test can call requests() or release() meanwhile.
        // Status and body are read afterwards, so an answer() made during the hold is the one
        // sent.
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return !held_; });
        res.status = status_;
        res.set_content(body_, "application/json");
    });
    http_.start();
}

GeoServer::~GeoServer() {
    // Frees a held handler first; stopping could otherwise be left waiting for it.
    release();
    http_.stop();
}

std::string GeoServer::url() const { return http_.url("/geo"); }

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

std::string GeoServer::lastTarget() const {
    const std::lock_guard lock(mutex_);
    return lastTarget_;
}

std::string GeoServer::lastApiKeyHeader() const {
    const std::lock_guard lock(mutex_);
    return lastApiKeyHeader_;
}

}  // namespace region_test
