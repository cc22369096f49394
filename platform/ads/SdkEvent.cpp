/*
 * Renders event records as JSON with the keys in the order written, and as one line by dumping
 * that object.
 */
#include "platform/ads/SdkEvent.h"

#include "platform/text/Numbers.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

namespace host::ads {

std::string_view toString(SdkEventKind kind) {
    switch (kind) {
        case SdkEventKind::Loaded: return "loaded";
        case SdkEventKind::FailedToLoad: return "failedToLoad";
        case SdkEventKind::Opening: return "opening";
        case SdkEventKind::Closed: return "closed";
        case SdkEventKind::LeavingApplication: return "leavingApplication";
    }
    return "?";
}

nlohmann::ordered_json toJson(const SdkEvent& event) {
    nlohmann::ordered_json out;
    out["event"] = std::string(toString(event.kind));
    out["ad"] = event.adId;
    out["format"] = std::string(toString(event.format));
    // Goes through decimal text, because widening the float directly would print 0.1f as
    // 0.10000000149011612.
    out["time"] = std::strtod(formatPlain(event.time).c_str(), nullptr);
    // Written for a failure even when the text is empty; the other kinds never get this key.
    if (event.kind == SdkEventKind::FailedToLoad) out["message"] = event.message;
    return out;
}

std::string toString(const SdkEvent& event) { return toJson(event).dump(); }

}  // namespace host::ads
