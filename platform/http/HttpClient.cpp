#include "platform/http/HttpClient.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/text/Ascii.h"

namespace host {
namespace {

// libcurl's own texts for these outcomes, so that a scripted or offline client reads as the
// network client does.
constexpr const char* kUnsupportedProtocol = "Unsupported protocol";
constexpr const char* kCouldntResolveHost = "Couldn't resolve host name";

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (toAsciiLower(text[i]) != lowerPrefix[i]) return false;
    }
    return true;
}

// Checked before any transfer sees the URL so that no other scheme ever starts one; the network
// client's protocol list is the second line of defence.
bool isWebUrl(std::string_view url) { return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://"); }

}  // namespace

HttpClient::HttpClient(HttpLimits limits) : limits_(limits) {}

HttpClient::~HttpClient() {
    for (Scripted& entry : scripted_) {
        entry.request->client_ = nullptr;
        entry.request->fail("Request cancelled");
    }
    scripted_.clear();
}

std::unique_ptr<HttpRequest> HttpClient::get(const std::string& url, const std::vector<std::string>& headers) {
    std::unique_ptr<HttpRequest> request(new HttpRequest(nullptr, limits_.maxBodyBytes));
    if (!isWebUrl(url)) {
        request->fail(kUnsupportedProtocol);
        return request;
    }
    if (!scripts_.empty()) {
        const auto it = std::find_if(scripts_.begin(), scripts_.end(), [&](const auto& s) { return s.first == url; });
        answerLater(*request, it != scripts_.end() ? it->second : HttpScript::failure(kCouldntResolveHost));
        return request;
    }
    if (!startTransfer(*request, url, headers) && !request->isDone()) {
        answerLater(*request, HttpScript::failure(kCouldntResolveHost));
    }
    return request;
}

bool HttpClient::startTransfer(HttpRequest&, const std::string&, const std::vector<std::string>&) { return false; }

void HttpClient::releaseTransfer(HttpRequest&) {}

void HttpClient::answerLater(HttpRequest& request, HttpScript answer) {
    scripted_.push_back({&request, std::move(answer)});
    request.client_ = this;
}

void HttpClient::script(const std::string& url, HttpScript answer) {
    const auto it = std::find_if(scripts_.begin(), scripts_.end(), [&](const auto& s) { return s.first == url; });
    if (it != scripts_.end()) {
        it->second = std::move(answer);
    } else {
        scripts_.emplace_back(url, std::move(answer));
    }
}

void HttpClient::pump() {
    if (!scripted_.empty()) pumpScripted();
    pumpTransfers();
}

void HttpClient::pumpScripted() {
    for (std::size_t i = 0; i < scripted_.size();) {
        HttpScript& answer = scripted_[i].answer;
        if (answer.pumps == 0 || --answer.pumps > 0) {
            ++i;
            continue;
        }
        HttpRequest& request = *scripted_[i].request;
        HttpScript done = std::move(answer);
        release(request);  // swaps the last entry into slot i
        if (!done.error.empty()) {
            request.fail(std::move(done.error));
        } else if (done.text.size() > limits_.maxBodyBytes) {
            request.fail("Response too large");
        } else {
            request.body_ = std::move(done.text);
            request.status_ = 200;
            request.done_ = true;
        }
    }
}

void HttpClient::release(HttpRequest& request) {
    request.client_ = nullptr;
    const auto it = std::find_if(scripted_.begin(), scripted_.end(),
                                 [&](const Scripted& entry) { return entry.request == &request; });
    if (it != scripted_.end()) {
        if (it != scripted_.end() - 1) *it = std::move(scripted_.back());
        scripted_.pop_back();
        return;
    }
    releaseTransfer(request);
}

}  // namespace host
