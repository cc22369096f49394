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

/// The host's HTTP: non-blocking GETs polled from the main thread, answered from scripts or from
/// the network of a subclass. This base has no network: a request that no script answers fails
/// one pump after the GET with "Couldn't resolve host name", as on a device that is offline.
class HttpClient {
public:
    explicit HttpClient(HttpLimits limits = {});
    /// Drops every scripted request still pending; requests that outlive the client report
    /// "Request cancelled".
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a GET (plain HTTP or HTTPS, no body), with the extra header lines given ("Name: value").
    /// Never blocks. Any other scheme fails at once with "Unsupported protocol", without a transfer.
    std::unique_ptr<HttpRequest> get(const std::string& url, const std::vector<std::string>& headers = {});
    /// Advances all transfers without blocking and completes the finished ones; once per frame.
    void pump();
    /// Requests not yet done (scripted ones included).
    std::size_t pendingCount() const { return transferCount() + scripted_.size(); }
    const HttpLimits& limits() const { return limits_; }

    /// Answers later GETs of exactly `url` with `answer` instead of the network (the last script
    /// for a URL wins). A client with any script is offline: other web URLs fail one pump after
    /// the GET with "Couldn't resolve host name". Scripted bodies obey maxBodyBytes too.
    void script(const std::string& url, HttpScript answer);

protected:
    // The network of a subclass. A transfer that starts makes the request its own (attach); one
    // that finishes or is dropped lets go of it (detach) before it completes the request.
    /// Starts the transfer of a web URL no script answers; false when there is no network.
    virtual bool startTransfer(HttpRequest& request, const std::string& url, const std::vector<std::string>& headers);
    virtual void pumpTransfers() {}
    virtual std::size_t transferCount() const { return 0; }
    /// Ends the request's transfer without calling back.
    virtual void releaseTransfer(HttpRequest& request);

    void attach(HttpRequest& request) { request.client_ = this; }
    static void detach(HttpRequest& request) { request.client_ = nullptr; }
    static void fail(HttpRequest& request, std::string error) { request.fail(std::move(error)); }
    /// Ends the request with the answer of a successful transfer.
    static void succeed(HttpRequest& request, long status, std::string body);
    /// "HTTP 404 Not Found": the error of an answer outside 2xx. The server's own reason phrase is
    /// never used: it is untrusted text headed for the log.
    static std::string statusError(long status);

private:
    friend class HttpRequest;

    /// Ends a request's transfer (network or scripted) and forgets the request; no callbacks.
    void release(HttpRequest& request);

    struct Scripted {
        HttpRequest* request;
        HttpScript answer;
    };
    void pumpScripted();
    void answerLater(HttpRequest& request, HttpScript answer);

    HttpLimits limits_;
    std::vector<std::pair<std::string, HttpScript>> scripts_;
    std::vector<Scripted> scripted_;  // requests answered from scripts_
};

}  // namespace host
