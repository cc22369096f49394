/*
 * Turns the text of one JSON object into a sample count, refusing it whole on the first unknown or
 * out-of-range member.
 */
#include "app/RenderSettings.h"

#include <nlohmann/json.hpp>

#include "platform/resources/SettingsFile.h"

bool RenderSettings::parse(const std::string& text, RenderSettings& out, std::string& error) {
    // With exceptions switched off, malformed text parses to a discarded value, which fails the
    // object test below.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    // Filled apart from `out`, so a refused text leaves the caller's settings as they were.
    RenderSettings read;
    for (const auto& [key, value] : json.items()) {
        if (key != "glSamples") {
            error = "unknown setting '" + key + "'";
            return false;
        }
        // Compared as long long, before the narrowing to int.
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > kMaxSamples) {
            error = "'" + key + "' must be a whole number from 0 to " + std::to_string(kMaxSamples);
            return false;
        }
        read.glSamples = value.get<int>();
    }
    out = read;
    return true;
}

RenderSettings RenderSettings::load(host::Resources& resources, host::Log& log) {
    return host::loadSettingsFile<RenderSettings>(resources, log, "RenderSettings", kResource,
                                                  "drawing without multisampling");
}
