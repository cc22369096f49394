#include "app/EventLog.h"

#include <cmath>
#include <memory>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/StateDocument.h"
#include "platform/ads/MobileAdsSdk.h"
#include "platform/ads/SdkCall.h"
#include "platform/ads/SdkEvent.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/text/Numbers.h"

namespace {

/// The record's members beside the trace's own "event", "frame" and "time": the SDK's type
/// name moves to `typeKey` and its time to "sdkTime".
nlohmann::json adFields(const nlohmann::ordered_json& record, const char* typeKey, const char* sdkTypeKey) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [key, value] : record.items()) {
        if (key == sdkTypeKey) {
            fields[typeKey] = nlohmann::json(value);
        } else if (key == "time") {
            fields["sdkTime"] = nlohmann::json(value);
        } else {
            fields[key] = nlohmann::json(value);
        }
    }
    return fields;
}

/// Debug log lines as "log" events, in order with the rest.
class TraceLogSink final : public host::LogSink {
public:
    explicit TraceLogSink(host::EventTrace& trace) : trace_(trace) {}
    void write(host::LogLevel level, std::string_view text) override {
        trace_.emit("log",
                    {{"level", level == host::LogLevel::Warning ? "warning" : "info"}, {"text", std::string(text)}});
    }

private:
    host::EventTrace& trace_;
};

/// Milliseconds: frames are 1/60 s apart, and the accumulated float frame times add noise below.
double roundedTime(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

/// Numbers that came from floats are written in their shortest form (0.1, not 0.100000001).
void denoise(nlohmann::json& j) {
    if (j.is_number_float()) {
        const double v = j.get<double>();
        const float f = static_cast<float>(v);
        if (std::isfinite(f) && static_cast<double>(f) == v) j = host::plainNumber(f);
        return;
    }
    if (j.is_structured()) {
        for (auto& item : j) denoise(item);
    }
}

}  // namespace

EventLog::~EventLog() { close(); }

bool EventLog::open(const std::string& path, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        error = "cannot write the events file " + path;
        return false;
    }
    failed_ = false;
    return true;
}

void EventLog::attach(host::World& world) {
    host::EventTrace& trace = world.trace();
    trace.setSink([this](const nlohmann::json& line) { write(line); });
    if (!logSinkAdded_) {
        world.log().addSink(std::make_shared<TraceLogSink>(trace));
        logSinkAdded_ = true;
    }
    world.prefs().setObserver([&trace](const host::PreferencesStore::Change& change) {
        if (change.what == "save") {
            trace.emit("prefs_saved", {{"ok", change.saved}});
            return;
        }
        nlohmann::json fields{{"key", std::string(change.key)}};
        if (change.what == "set" && change.value != nullptr) {
            std::visit([&fields](const auto& v) { fields["value"] = v; }, *change.value);
            trace.emit("pref_set", std::move(fields));
        } else {
            trace.emit("pref_deleted", std::move(fields));
        }
    });
    world.ads().setCallObserver([&trace](const host::ads::SdkCall& call) {
        trace.emit("ad_call", adFields(host::ads::toJson(call), "call", "call"));
    });
    world.ads().setEventObserver([&trace](const host::ads::SdkEvent& event) {
        trace.emit("ad_event", adFields(host::ads::toJson(event), "kind", "event"));
    });
}

void EventLog::write(const nlohmann::json& line) {
    if (file_ == nullptr) return;
    nlohmann::json clean = line;
    denoise(clean);
    for (const char* key : {"time", "sdkTime"}) {
        if (auto it = clean.find(key); it != clean.end() && it->is_number()) *it = roundedTime(it->get<double>());
    }
    tidyNumbers(clean);
    // Text that is not UTF-8 must not end the run: it is written with replacement characters,
    // and JSON escapes every control character, so each record stays one valid line.
    const std::string text = clean.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

bool EventLog::close() {
    if (file_ == nullptr) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}
