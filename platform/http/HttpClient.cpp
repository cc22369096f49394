/*
 * Hands out requests and finishes them later, from scripted answers or from transfers that a
 * subclass runs. get checks the scheme, then either queues an answer or calls startTransfer, and
 * pump moves both kinds forward. Queued entries point to requests the caller owns, so release must
 * take a request out of the queue before it goes away. Used on its own, this class acts as an
 * offline client, because its startTransfer starts nothing.
 */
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

std::string_view reasonPhrase(long status) {
    switch (status) {
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 410: return "Gone";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return {};
    }
}

}  // namespace

HttpClient::HttpClient(HttpLimits limits) : limits_(limits) {}

HttpClient::~HttpClient() {
    for (Scripted& entry : scripted_) {
        // Cleared so that a request outliving the client keeps no pointer to it.
        entry.request->client_ = nullptr;
        entry.request->fail("Request cancelled");
    }
    scripted_.clear();
}

// The caller gets a request in every case; a refused URL or failed start is reported through the
// request itself.
std::unique_ptr<HttpRequest> HttpClient::get(const std::string& url, const std::vector<std::string>& headers) {
    std::unique_ptr<HttpRequest> request(new HttpRequest(nullptr, limits_.maxBodyBytes));
    if (!isWebUrl(url)) {
        request->fail(kUnsupportedProtocol);
        return request;
    }
    // One script is enough to keep all requests off the network: a URL without a script gets the
    // unresolved host error.
    if (!scripts_.empty()) {
        const auto it = std::find_if(scripts_.begin(), scripts_.end(), [&](const auto& s) { return s.first == url; });
        // The script is copied, so it can answer the same URL again, and each request counts down
        // its own pumps.
        answerLater(*request, it != scripts_.end() ? it->second : HttpScript::failure(kCouldntResolveHost));
        return request;
    }
    // False can mean two things: the transfer failed and has already finished the request with its
    // own error, which is kept, or nothing was started, which gets the offline answer.
    if (!startTransfer(*request, url, headers) && !request->isDone()) {
        answerLater(*request, HttpScript::failure(kCouldntResolveHost));
    }
    return request;
}

void HttpClient::succeed(HttpRequest& request, long status, std::string body) {
    request.status_ = status;
    request.body_ = std::move(body);
    request.done_ = true;
}

// Gives "HTTP 404 Not Found" for 404, and the number alone, as in "HTTP 418", for a status without
// a listed phrase.
std::string HttpClient::statusError(long status) {
    std::string text = "HTTP " + std::to_string(status);
    if (const std::string_view reason = reasonPhrase(status); !reason.empty()) {
        text += ' ';
        text += reason;
    }
    return text;
}

bool HttpClient::startTransfer(HttpRequest&, const std::string&, const std::vector<std::string>&) { return false; }

void HttpClient::releaseTransfer(HttpRequest&) {}

void HttpClient::answerLater(HttpRequest& request, HttpScript answer) {
    scripted_.push_back({&request, std::move(answer)});
    request.client_ = this;
}

// Keeps one answer per URL, the latest. Requests already queued hold their own copy and are not
// affected.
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
    // i moves on only past entries that stay; after a release the slot holds another entry, which
    // still needs its turn in this pump.
    for (std::size_t i = 0; i < scripted_.size();) {
        HttpScript& answer = scripted_[i].answer;
        // With pumps at 2, the first pump lowers it to 1 and the entry waits; the second lowers it
        // to 0 and the answer is given. An entry that starts at 0 is never answered and stays
        // pending.
        if (answer.pumps == 0 || --answer.pumps > 0) {
            ++i;
            continue;
        }
        HttpRequest& request = *scripted_[i].request;
        // Moved out first because release overwrites or removes the slot that answer refers to.
        HttpScript done = std::move(answer);
        release(request);  // swaps the last entry into slot i
        if (!done.error.empty()) {
            // The same order as for a scripted outcome in general: an error wins over text, and a
            // body of exactly maxBodyBytes still passes.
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

// A request is either in the scripted queue or with the subclass, so releaseTransfer is called
// only when the queue does not have it.
void HttpClient::release(HttpRequest& request) {
    request.client_ = nullptr;
    const auto it = std::find_if(scripted_.begin(), scripted_.end(),
                                 [&](const Scripted& entry) { return entry.request == &request; });
    if (it != scripted_.end()) {
        // The check avoids moving the last entry onto itself.
        if (it != scripted_.end() - 1) *it = std::move(scripted_.back());
        scripted_.pop_back();
        return;
    }
    releaseTransfer(request);
}

}  // namespace host
