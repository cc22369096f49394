#include "platform/web/FetchHttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace host::web {

// One fetch, owned by itself from the start to the browser's last callback: emscripten's fetch
// cannot be stopped (closing one in flight leaves the browser writing into freed memory), so a
// dropped request only lets go of it, and its last callback frees it.
struct FetchHttpClient::Transfer {
    HttpRequest* request = nullptr;  // null once dropped
    emscripten_fetch_t* fetch = nullptr;
    std::vector<std::string> headerText;
    std::vector<const char*> headerList;
    std::size_t maxBodyBytes = 0;
    bool finished = false;  // the browser's last callback came; what it brought is below
    bool tooLarge = false;
    bool abandoned = false;  // dropped while in flight: freed by the last callback
    long status = 0;
    std::string body;
};

namespace {

using Transfer = FetchHttpClient::Transfer;

// The transfer of an answer that outgrows the limit is cut off in the browser, so that a hostile
// server cannot fill the page's memory; its callbacks then never come.
EM_JS(void, abortFetch, (unsigned id), {
    const xhr = Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
});

void finish(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (t == nullptr) {
        emscripten_fetch_close(fetch);
        return;
    }
    t->finished = true;
    t->status = fetch->status;
    if (fetch->numBytes > t->maxBodyBytes) {
        t->tooLarge = true;
    } else if (fetch->data != nullptr && t->status >= 200 && t->status <= 299) {
        t->body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
    t->fetch = nullptr;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
    if (t->abandoned) delete t;
}

void onProgress(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (t == nullptr || t->finished) return;
    // The declared length, else what has come so far.
    const std::uint64_t size = std::max(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
    if (size <= t->maxBodyBytes) return;
    t->tooLarge = true;
    t->finished = true;
    t->fetch = nullptr;
    fetch->userData = nullptr;
    abortFetch(fetch->id);
    // The fetch itself stays: no callback will say when the browser is done with it.
    if (t->abandoned) delete t;
}

/// A dropped transfer: freed at once when the browser is done with it, else by its last callback.
void letGo(Transfer* t) {
    if (t->finished) {
        delete t;
    } else {
        t->abandoned = true;
    }
}

}  // namespace

FetchHttpClient::FetchHttpClient(HttpLimits limits) : HttpClient(limits) {}

FetchHttpClient::~FetchHttpClient() {
    for (Transfer* t : active_) {
        HttpRequest* request = std::exchange(t->request, nullptr);
        detach(*request);
        fail(*request, "Request cancelled");
        letGo(t);
    }
    active_.clear();
}

bool FetchHttpClient::startTransfer(HttpRequest& request, const std::string& url,
                                    const std::vector<std::string>& headers) {
    auto* t = new Transfer;
    t->request = &request;
    t->maxBodyBytes = limits().maxBodyBytes;
    for (const std::string& header : headers) {
        // A line break would smuggle in another header; a line without a name is no header.
        const std::size_t colon = header.find(':');
        if (header.find_first_of("\r\n") != std::string::npos || colon == std::string::npos || colon == 0) continue;
        t->headerText.push_back(header.substr(0, colon));
        const std::size_t value = header.find_first_not_of(' ', colon + 1);
        t->headerText.push_back(value == std::string::npos ? std::string() : header.substr(value));
    }
    for (const std::string& text : t->headerText) t->headerList.push_back(text.c_str());
    t->headerList.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = finish;
    attr.onerror = finish;
    attr.onprogress = onProgress;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1L, limits().totalTimeoutMs));
    attr.requestHeaders = t->headerList.data();
    attr.userData = t;
    active_.push_back(t);
    attach(request);
    t->fetch = emscripten_fetch(&attr, url.c_str());
    if (t->fetch == nullptr && !t->finished) {
        active_.pop_back();
        detach(request);
        delete t;
        return false;
    }
    return true;
}

void FetchHttpClient::pumpTransfers() {
    // Completing a request may start or drop others: each finished one is taken out first.
    for (std::size_t i = 0; i < active_.size();) {
        Transfer* t = active_[i];
        if (!t->finished) {
            ++i;
            continue;
        }
        active_[i] = active_.back();
        active_.pop_back();
        complete(*t);
    }
}

void FetchHttpClient::complete(Transfer& transfer) {
    HttpRequest& request = *transfer.request;
    std::string error;
    if (transfer.tooLarge) {
        error = "Response too large";
    } else if (transfer.status == 0) {
        // No answer at all: refused, unreachable, timed out or not allowed for this origin.
        error = "Couldn't connect to server";
    } else if (transfer.status < 200 || transfer.status > 299) {
        error = statusError(transfer.status);
    }
    const long status = transfer.status;
    std::string body = std::move(transfer.body);
    delete &transfer;
    detach(request);
    if (error.empty()) {
        succeed(request, status, std::move(body));
    } else {
        fail(request, std::move(error));
    }
}

void FetchHttpClient::releaseTransfer(HttpRequest& request) {
    detach(request);
    const auto it =
        std::find_if(active_.begin(), active_.end(), [&](const Transfer* t) { return t->request == &request; });
    if (it == active_.end()) return;
    Transfer* t = *it;
    *it = active_.back();
    active_.pop_back();
    t->request = nullptr;
    letGo(t);
}

}  // namespace host::web
