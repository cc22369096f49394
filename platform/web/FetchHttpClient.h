#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/http/HttpClient.h"

namespace host::web {

/// The network behind the host's HTTP in a browser: each GET is a fetch of emscripten's (an
/// XMLHttpRequest underneath), started at once and never waited for. Its answer arrives between
/// frames and completes the request at the next pump, so a request is done only inside a frame,
/// as with the desktop's client. The page's origin needs the server's CORS consent; a refusal reads
/// as a failed connection, which is all a browser tells a page.
class FetchHttpClient final : public HttpClient {
public:
    explicit FetchHttpClient(HttpLimits limits = {});
    /// Requests still pending report "Request cancelled"; their fetches end on their own.
    ~FetchHttpClient() override;

    struct Transfer;

protected:
    bool startTransfer(HttpRequest& request, const std::string& url, const std::vector<std::string>& headers) override;
    void pumpTransfers() override;
    std::size_t transferCount() const override { return active_.size(); }
    void releaseTransfer(HttpRequest& request) override;

private:
    void complete(Transfer& transfer);

    std::vector<Transfer*> active_;
};

}  // namespace host::web
