#pragma once

#include <optional>
#include <string>

namespace host {
class Log;
class Resources;
}  // namespace host

/// What a run draws for the game's developer on top of what players see, from the resource
/// folder's settings/debug.json; a command line can override each setting for one run.
class DebugSettings {
public:
    static constexpr const char* kResource = "settings/debug";

    /// Texts marked as developer labels (the consent panel's stored values) are drawn.
    bool developerLabels = false;

    /// Reads the settings; a missing file means the defaults, a malformed one the defaults with
    /// a warning on the log naming what is wrong.
    static DebugSettings load(host::Resources& resources, host::Log& log);
    /// Reads the JSON text; false with a message naming the member at fault.
    static bool parse(const std::string& text, DebugSettings& out, std::string& error);
    /// "on" or "off", as the command line writes it; nullopt for anything else.
    static std::optional<bool> onOff(const std::string& value);
};
