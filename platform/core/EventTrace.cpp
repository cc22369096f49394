#include "platform/core/EventTrace.h"

namespace host {

void EventTrace::emit(std::string_view type, nlohmann::json fields) {
    if (!sink_) return;
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = frame_;
    line["time"] = time_;
    line["event"] = std::string(type);
    for (auto& [key, value] : fields.items()) line[key] = value;
    sink_(line);
}

}  // namespace host
