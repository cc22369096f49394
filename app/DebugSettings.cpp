/*
 * Reads the developer settings strictly, refusing unknown names and wrong types. Values collect in
 * a local copy that is handed over at the end, so a failed parse leaves the caller's settings
 * unchanged.
 */
#include "app/DebugSettings.h"

#include <nlohmann/json.hpp>

#include "platform/resources/SettingsFile.h"

bool DebugSettings::parse(const std::string& text, DebugSettings& out, std::string& error) {
    // The false turns exceptions off: malformed text gives a discarded value, which is no object
    // and gets the same message as an array.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    DebugSettings read;
    for (const auto& [key, value] : json.items()) {
        if (key != "developerLabels") {
            error = "unknown setting '" + key + "'";
            return false;
        }
        if (!value.is_boolean()) {
            error = "'" + key + "' must be true or false";
            return false;
        }
        read.developerLabels = value.get<bool>();
    }
    out = read;
    return true;
}

DebugSettings DebugSettings::load(host::Resources& resources, host::Log& log) {
    return host::loadSettingsFile<DebugSettings>(resources, log, "DebugSettings", kResource,
                                                 "developer labels stay hidden");
}

// The match is exact, so "On" gives nullopt.
std::optional<bool> DebugSettings::onOff(const std::string& value) {
    if (value == "on") return true;
    if (value == "off") return false;
    return std::nullopt;
}
