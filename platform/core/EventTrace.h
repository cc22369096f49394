#pragma once

#include <functional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace host {

/// Effects the system has outside the log (scene loads, preference writes, ad calls, ...), for
/// an external trace. Silent unless a sink is set.
class EventTrace {
public:
    using Sink = std::function<void(const nlohmann::json&)>;
    void setSink(Sink sink) { sink_ = std::move(sink); }
    bool enabled() const { return static_cast<bool>(sink_); }
    /// `fields` gets "event" = type plus the frame and game time of the host.
    void emit(std::string_view type, nlohmann::json fields);
    void emit(std::string_view type);
    void setClock(long long frame, double time) {
        frame_ = frame;
        time_ = time;
    }

private:
    Sink sink_;
    long long frame_ = 0;
    double time_ = 0.0;
};

}  // namespace host
