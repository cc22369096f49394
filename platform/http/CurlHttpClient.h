#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/http/HttpClient.h"

namespace host {

/// The network behind the host's HTTP: non-blocking GETs on libcurl's multi interface. Everything
/// runs on the thread that calls it (the main thread); pump() advances the transfers.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpLimits limits = {});
    /// Drops everything still pending; requests that outlive the client report "Request cancelled".
    ~CurlHttpClient() override;

protected:
    bool startTransfer(HttpRequest& request, const std::string& url, const std::vector<std::string>& headers) override;
    void pumpTransfers() override;
    std::size_t transferCount() const override { return active_.size(); }
    void releaseTransfer(HttpRequest& request) override;

private:
    /// Turns curl's outcome into the request's final state, then releases it.
    void complete(HttpRequest& request, int curlResult);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* request);

    void* multi_ = nullptr;             // CURLM*; kept opaque so includers need no curl headers
    std::vector<HttpRequest*> active_;  // requests with a curl transfer
};

}  // namespace host
