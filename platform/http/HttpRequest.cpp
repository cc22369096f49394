/*
 * Ends a request from either side: destruction hands it back to its client, while failure stores
 * the error that makes text() read as empty.
 */
#include "platform/http/HttpRequest.h"

#include <utility>

#include "platform/http/HttpClient.h"

namespace host {

HttpRequest::~HttpRequest() {
    if (client_ != nullptr) client_->release(*this);
}

const std::string& HttpRequest::text() const {
    static const std::string empty;
    return done_ && error_.empty() ? body_ : empty;
}

void HttpRequest::fail(std::string error) {
    // hasError() only tests for a non-empty text, so an empty reason would pass for success.
    error_ = error.empty() ? std::string("Request failed") : std::move(error);
    body_.clear();
    body_.shrink_to_fit();
    done_ = true;
}

}  // namespace host
