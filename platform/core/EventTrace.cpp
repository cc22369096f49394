#include "platform/core/EventTrace.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace host {

void EventTrace::emit(std::string_view type) { emit(type, nlohmann::json::object()); }

void EventTrace::emit(std::string_view type, nlohmann::json fields) {
    if (!sink_) return;
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = frame_;
    // Microseconds are plenty; the rest is float noise of the accumulated frame times.
    line["time"] = std::round(time_ * 1e6) / 1e6;
    line["event"] = std::string(type);
    for (auto& [key, value] : fields.items()) line[key] = value;
    sink_(line);
}

}  // namespace host
