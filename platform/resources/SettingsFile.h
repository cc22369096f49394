#pragma once

#include <string>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace host {

/// A settings file of the resources read into `Settings` through its `parse`. A missing file gives
/// the defaults quietly (a maker may leave it out); a bad one gives them with a warning that names
/// the file, the fault and `fallback`, what the game does instead.
template <typename Settings>
Settings loadSettingsFile(Resources& resources, Log& log, std::string_view owner, std::string_view resource,
                          std::string_view fallback) {
    const auto text = resources.loadText(resource, ".json");
    if (!text) return {};
    Settings settings;
    if (std::string error; !Settings::parse(*text, settings, error)) {
        log.warning(std::string(owner) + ": " + std::string(resource) + ".json: " + error + "; " +
                    std::string(fallback));
        return {};
    }
    return settings;
}

}  // namespace host
