#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/HttpRequest.h"

namespace host {

/// Bounds applied to every request of a client.
struct HttpLimits {
    std::size_t maxBodyBytes = 64 * 1024;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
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

    /// Starts a GET (plain HTTP or HTTPS, no extra headers, no body). Never blocks. Any other
    /// scheme fails at once with "Unsupported protocol", without a transfer.
    std::unique_ptr<HttpRequest> get(const std::string& url);
    /// Advances all transfers without blocking and completes the finished ones.
    void pump();
    /// Requests whose transfer is still running.
    std::size_t pendingCount() const { return active_.size(); }
    const HttpLimits& limits() const { return limits_; }

private:
    friend class HttpRequest;

    /// Takes a request's transfer out of curl and forgets the request.
    void release(HttpRequest& request);
    /// Turns curl's outcome into the request's final state, then releases it.
    void complete(HttpRequest& request, int curlResult);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* request);

    HttpLimits limits_;
    void* multi_ = nullptr;  // CURLM*; kept opaque so includers need no curl headers
    std::vector<HttpRequest*> active_;
};

}  // namespace host
