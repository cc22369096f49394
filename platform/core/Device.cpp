#include "platform/core/Device.h"

#include <ctime>

#include "platform/core/EventTrace.h"

namespace host {

LocalDate DeviceClock::today() const {
    if (fixed_) return date_;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void Application::openURL(const std::string& url) {
    opened_.push_back(url);
    if (trace_ != nullptr) trace_->emit("url_opened", {{"url", url}});
}

void Application::quit() {
    if (!quitRequested_ && trace_ != nullptr) trace_->emit("quit");
    quitRequested_ = true;
}

}  // namespace host
