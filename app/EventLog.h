#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace host {
class World;
}

/// The --events file: one JSON object per line for every effect outside the debug log (scene
/// loads, objects activated and destroyed, preference writes and saves, ad SDK calls and events,
/// addresses opened, quit) and every debug log line ("log"), each with the frame and game time
/// (to the millisecond); numbers that came from floats carry no float noise.
class EventLog {
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    /// Creates or truncates the file; false with a reason in `error`.
    bool open(const std::string& path, std::string& error);
    /// Routes the world's trace, its debug log, its preferences store and the simulated ad SDK
    /// (when that is the SDK in use) into the file. Call again after replacing the store.
    void attach(host::World& world);
    void write(const nlohmann::json& line);
    /// Flushes; false when a write failed.
    bool close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool logSinkAdded_ = false;
};
