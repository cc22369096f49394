#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

/// An IP-geolocation service on loopback that answers every GET with one country: its code and
/// the country table's coordinates, in the JSON shape the region detector reads.
class OfflineGeoResponder {
public:
    OfflineGeoResponder();
    /// Stops the server and joins its thread.
    ~OfflineGeoResponder();
    OfflineGeoResponder(const OfflineGeoResponder&) = delete;
    OfflineGeoResponder& operator=(const OfflineGeoResponder&) = delete;

    /// The answer for a country code (offlineGeoAnswer).
    static std::string answerFor(const std::string& countryCode);

    /// Binds 127.0.0.1 on a free port and serves from a thread; false with a reason in `error`.
    /// Connections made right after a true return wait in the listen queue until served.
    bool start(const std::string& countryCode, std::string& error);
    /// "http://127.0.0.1:<port>/json" once started.
    const std::string& url() const { return url_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::string answer_;
    std::string url_;
};
