/*
 * Answers date and time queries from set values or the system clock, and records what the
 * application asks of its surroundings. Opening an address only lists and traces it, and quitting
 * only raises a flag for others to read.
 */
#include "platform/core/Device.h"

#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/core/EventTrace.h"

namespace host {

LocalDate DeviceClock::today() const {
    if (fixed_) return date_;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 124 and 0 become January 2024.
    return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::int64_t DeviceClock::epochMilliseconds() const {
    using namespace std::chrono;
    if (time_) return *time_;
    if (fixed_) {
        // Counts whole days from 1 January 1970, so 2 January 1970 gives 86400000.
        const sys_days day{year_month_day{year{date_.year}, month{static_cast<unsigned>(date_.month)},
                                          std::chrono::day{static_cast<unsigned>(date_.day)}}};
        return duration_cast<milliseconds>(day.time_since_epoch()).count();
    }
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Application::openURL(const std::string& url) {
    opened_.push_back(url);
    if (trace_ != nullptr) trace_->emit("url_opened", {{"url", url}});
}

void Application::quit() {
    // Repeated requests are not traced again.
    if (!quitRequested_ && trace_ != nullptr) trace_->emit("quit");
    quitRequested_ = true;
}

}  // namespace host
