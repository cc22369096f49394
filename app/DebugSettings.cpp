#include "app/DebugSettings.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

bool DebugSettings::parse(const std::string& text, DebugSettings& out, std::string& error) {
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
    const auto text = resources.loadText(kResource, ".json");
    if (!text) return {};
    DebugSettings settings;
    if (std::string error; !parse(*text, settings, error)) {
        log.warning("DebugSettings: " + std::string(kResource) + ".json: " + error + "; developer labels stay hidden");
        return {};
    }
    return settings;
}

std::optional<bool> DebugSettings::onOff(const std::string& value) {
    if (value == "on") return true;
    if (value == "off") return false;
    return std::nullopt;
}
