/*
 * Reads the panel's settings strictly, accepting only known members with one of two allowed words
 * each, and leaves fetching the file to the shared settings loader.
 */
#include "consent/ConsentSettings.h"

#include <nlohmann/json.hpp>

#include "platform/resources/SettingsFile.h"

bool ConsentSettings::parse(std::string_view json, ConsentSettings& out, std::string& error) {
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next test.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Filled apart and copied out only at the end, so a bad member leaves the caller's settings
    // untouched and an omitted one keeps its default.
    ConsentSettings read;
    for (const auto& [key, value] : doc.items()) {
        if (key == "about") continue;
        std::string* target = key == "style" ? &read.style : key == "askAgain" ? &read.askAgain : nullptr;
        if (target == nullptr) {
            error = "unknown member " + key;
            return false;
        }
        const char* first = key == "style" ? "as-designed" : "every-start";
        const char* second = key == "style" ? "by-the-book" : "when-needed";
        if (!value.is_string() || (value != first && value != second)) {
            error = key + " must be \"" + first + "\" or \"" + second + "\"";
            return false;
        }
        *target = value.get<std::string>();
    }
    out = read;
    return true;
}

ConsentSettings ConsentSettings::load(host::Resources& resources, host::Log& log) {
    return host::loadSettingsFile<ConsentSettings>(resources, log, "ConsentSettings", kResource,
                                                   "the panel as designed, at every start");
}
