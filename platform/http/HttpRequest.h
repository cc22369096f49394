#pragma once

#include <cstddef>
#include <string>

namespace host {

class HttpClient;

/// A GET in flight. Polled from the main thread; never blocks. Destroying it drops the request:
/// it is released without calling back into anything, and a late answer is ignored.
class HttpRequest {
public:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    /// Detaches from the client; a transfer still running is aborted.
    ~HttpRequest();

    /// Completed successfully or failed.
    bool isDone() const { return done_; }
    bool hasError() const { return !error_.empty(); }
    /// "" until it fails; then a human-readable reason ("Couldn't connect to server", "HTTP 404 Not Found").
    const std::string& error() const { return error_; }
    /// Response body once done without error, "" before that and after a failure.
    const std::string& text() const;
    /// The HTTP status of the answer, 0 while none has arrived or when the transfer failed before one.
    long status() const { return status_; }

private:
    friend class HttpClient;
    friend class CurlHttpClient;

    HttpRequest(HttpClient* client, std::size_t maxBodyBytes) : client_(client), maxBodyBytes_(maxBodyBytes) {}
    /// Ends the request with an error; a partial body is discarded.
    void fail(std::string error);

    HttpClient* client_;       // null once finished, refused or orphaned by the client
    void* easy_ = nullptr;     // CURL*, alive only while client_ is set
    void* headers_ = nullptr;  // curl_slist*, freed with the transfer
    std::size_t maxBodyBytes_;
    std::string body_;
    std::string error_;
    long status_ = 0;
    bool done_ = false;
    bool tooLarge_ = false;  // the write callback stopped the body at the limit
};

}  // namespace host
