#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/HttpRequest.h"

namespace host {

/// Bounds applied to every request of a client; timeouts below 1 ms count as 1 ms.
struct HttpLimits {
    std::size_t maxBodyBytes = 64 * 1024;
    /// The timeouts are a safety net for a transfer that nobody gives up on, in wall time. A caller
    /// that waits for an answer keeps its own deadline (the country detector: 8 s of game time) and
    /// drops the request when it passes, so these stay far beyond any such window: a limit inside
    /// it would end a request the caller still waits for.
    long connectTimeoutMs = 60'000;
    long totalTimeoutMs = 120'000;
};

/// A canned answer that stands in for the network, so that code using HTTP runs deterministically.
struct HttpScript {
    std::string text;       ///< body of a success
    std::string error;      ///< when non-empty the request fails with this text instead
    std::size_t pumps = 1;  ///< pumps until the request completes; 0 leaves it pending for good

    static HttpScript answer(std::string body, std::size_t pumps = 1) { return {std::move(body), {}, pumps}; }
    static HttpScript failure(std::string error, std::size_t pumps = 1) { return {{}, std::move(error), pumps}; }
    static HttpScript silence() { return {{}, {}, 0}; }
};

/// Non-blocking GET client on libcurl's multi interface. Everything runs on the thread that calls
/// it (the main thread); pump() advances the transfers and is called once per frame.
class HttpClient {
public:
    explicit HttpClient(HttpLimits limits = {});
    /// Drops everything still pending; requests that outlive the client report "Request cancelled".
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a GET (plain HTTP or HTTPS, no body), with the extra header lines given ("Name: value").
    /// Never blocks. Any other scheme fails at once with "Unsupported protocol", without a transfer.
    std::unique_ptr<HttpRequest> get(const std::string& url, const std::vector<std::string>& headers = {});
    /// Advances all transfers without blocking and completes the finished ones.
    void pump();
    /// Requests not yet done (scripted ones included).
    std::size_t pendingCount() const { return active_.size() + scripted_.size(); }
    const HttpLimits& limits() const { return limits_; }

    /// Answers later GETs of exactly `url` with `answer` instead of the network (the last script
    /// for a URL wins). A client with any script is offline: other web URLs fail one pump after
    /// the GET with "Couldn't resolve host name". Scripted bodies obey maxBodyBytes too.
    void script(const std::string& url, HttpScript answer);

private:
    friend class HttpRequest;

    /// Ends a request's transfer (curl or scripted) and forgets the request; no callbacks.
    void release(HttpRequest& request);
    /// Turns curl's outcome into the request's final state, then releases it.
    void complete(HttpRequest& request, int curlResult);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* request);

    struct Scripted {
        HttpRequest* request;
        HttpScript answer;
    };
    void pumpScripted();

    HttpLimits limits_;
    void* multi_ = nullptr;             // CURLM*; kept opaque so includers need no curl headers
    std::vector<HttpRequest*> active_;  // requests with a curl transfer
    std::vector<std::pair<std::string, HttpScript>> scripts_;
    std::vector<Scripted> scripted_;  // requests answered from scripts_
};

}  // namespace host
