/*
 * Runs GET requests on one curl multi handle without blocking. startTransfer builds an easy handle
 * that carries a pointer to its request, pumpTransfers advances them all, onBody collects the
 * data, and complete turns the outcome into a result or an error. The request holds its easy
 * handle and header list until releaseTransfer or the destructor frees them, and active_ lists the
 * requests that have one.
 */
#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace host {
namespace {

// curl_global_init has to come before other curl use and may not be thread-safe, so several
// clients share this one call.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isSuccess(long status) { return status >= 200 && status <= 299; }

CURLcode configure(CURL* easy, const std::string& url, curl_slist* headers, HttpRequest* request,
                   const HttpLimits& limits, curl_write_callback onBody) {
    CURLcode rc = CURLE_OK;
    // The first failure sticks: later options are skipped and rc still holds the code that
    // configure returns.
    const auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTPGET, 1L);
    // libcurl does not copy the list, so it must live as long as the transfer; that is why the
    // request keeps it in headers_.
    if (headers != nullptr) set(CURLOPT_HTTPHEADER, headers);
    set(CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, limits.connectTimeoutMs));
    set(CURLOPT_TIMEOUT_MS, std::max(1L, limits.totalTimeoutMs));
    // Rejects a declared oversize body before any of it arrives; the write callback covers the rest.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    set(CURLOPT_WRITEFUNCTION, onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(request));
    set(CURLOPT_PRIVATE, static_cast<void*>(request));
    if (rc == CURLE_OK) {
        // Dropping a request during name resolution must not wait for the resolver thread.
        // Optional: older libcurl lacks it and still works, only less promptly.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    }
    return rc;
}

}  // namespace

CurlHttpClient::CurlHttpClient(HttpLimits limits) : HttpClient(limits) {
    initCurlOnce();
    multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    // Frees each transfer in place instead of calling releaseTransfer, which would remove entries
    // from active_ while this loop walks it.
    for (HttpRequest* request : active_) {
        auto* easy = static_cast<CURL*>(request->easy_);
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(static_cast<curl_slist*>(request->headers_));
        request->headers_ = nullptr;
        request->easy_ = nullptr;
        detach(*request);
        fail(*request, "Request cancelled");
    }
    active_.clear();
    if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool CurlHttpClient::startTransfer(HttpRequest& request, const std::string& url,
                                   const std::vector<std::string>& headers) {
    CURL* easy = multi_ != nullptr ? curl_easy_init() : nullptr;
    if (easy == nullptr) {
        fail(request, curl_easy_strerror(CURLE_FAILED_INIT));
        return false;
    }
    curl_slist* list = nullptr;
    for (const std::string& header : headers) {
        // A line break would smuggle in another header or end the request early.
        if (header.find_first_of("\r\n") != std::string::npos) continue;
        // A failed append returns null and leaves the old list intact, so list is replaced only on
        // success; otherwise it would leak.
        if (curl_slist* longer = curl_slist_append(list, header.c_str()); longer != nullptr) list = longer;
    }
    request.headers_ = list;
    if (const CURLcode rc = configure(easy, url, list, &request, limits(), &CurlHttpClient::onBody); rc != CURLE_OK) {
        curl_easy_cleanup(easy);
        curl_slist_free_all(list);
        request.headers_ = nullptr;
        fail(request, curl_easy_strerror(rc));
        return false;
    }
    // Listed before the handle is added, so the failure path can undo it with pop_back: this
    // request is still the last entry.
    active_.push_back(&request);
    if (const CURLMcode rc = curl_multi_add_handle(static_cast<CURLM*>(multi_), easy); rc != CURLM_OK) {
        active_.pop_back();
        curl_easy_cleanup(easy);
        curl_slist_free_all(list);
        request.headers_ = nullptr;
        fail(request, curl_multi_strerror(rc));
        return false;
    }
    attach(request);
    // Set only once the multi handle has accepted the transfer. On the failure paths above it
    // stays null, which releaseTransfer reads as nothing to free.
    request.easy_ = easy;
    return true;
}

void CurlHttpClient::pumpTransfers() {
    if (active_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Copied out now because complete removes the easy handle, and the message is not valid
        // after that.
        const CURLcode result = message->data.result;
        char* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        if (owner != nullptr) complete(*static_cast<HttpRequest*>(static_cast<void*>(owner)), result);
    }
}

void CurlHttpClient::releaseTransfer(HttpRequest& request) {
    detach(request);
    if (request.easy_ == nullptr) return;
    auto* easy = static_cast<CURL*>(request.easy_);
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(static_cast<curl_slist*>(request.headers_));
    request.headers_ = nullptr;
    request.easy_ = nullptr;
    // Fills the gap with the last entry instead of shifting the rest, so the order of active_
    // means nothing.
    if (const auto it = std::find(active_.begin(), active_.end(), &request); it != active_.end()) {
        *it = active_.back();
        active_.pop_back();
    }
}

void CurlHttpClient::complete(HttpRequest& request, int curlResult) {
    const auto result = static_cast<CURLcode>(curlResult);
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(request.easy_), CURLINFO_RESPONSE_CODE, &status);
    request.status_ = status;

    std::string error;
    // The HTTP status is judged before curl's code because onBody cuts off a refused answer, which
    // curl reports as a write error. A 404 thus reads "HTTP 404 Not Found". Redirects are not
    // followed, so a 302 ends here as an error as well.
    if (status != 0 && !isSuccess(status)) {
        error = statusError(status);
    } else if (request.tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
        error = "Response too large";
    } else if (result != CURLE_OK) {
        error = curl_easy_strerror(result);
    } else if (status == 0) {
        error = curl_easy_strerror(CURLE_GOT_NOTHING);
    }

    // Comes after the status is read, since it frees the easy handle; the error text is held
    // locally until then.
    releaseTransfer(request);
    if (error.empty()) {
        request.done_ = true;
    } else {
        fail(request, std::move(error));
    }
}

// Called by curl from within curl_multi_perform, when startTransfer has already stored easy_. Any
// return other than length makes curl abort the transfer.
std::size_t CurlHttpClient::onBody(char* data, std::size_t size, std::size_t count, void* owner) {
    auto& request = *static_cast<HttpRequest*>(owner);
    const std::size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(request.easy_), CURLINFO_RESPONSE_CODE, &status);
    // A refused answer's body is never read; returning short aborts the transfer.
    if (!isSuccess(status)) return 0;
    // Compares with the room left rather than adding, so the sum cannot overflow. With a limit of
    // 100 and 90 bytes held, a chunk of 20 exceeds the remaining 10 and is refused whole; one of
    // 10 still fits.
    if (length > request.maxBodyBytes_ - request.body_.size()) {
        request.tooLarge_ = true;
        return 0;
    }
    request.body_.append(data, length);
    return length;
}

}  // namespace host
