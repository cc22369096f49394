#pragma once

#include <filesystem>
#include <string>
#include <string_view>

/// One `--setting FILE.KEY=VALUE`: a member of a settings file under the resource folder's
/// settings/, replaced for one run.
struct SettingOption {
    std::string file;
    /// Members joined by ".", e.g. "personalisedAdsAllowed.purposes".
    std::string keyPath;
    /// The value as JSON text: VALUE itself when it reads as JSON, else VALUE as a JSON string.
    std::string json;

    /// False with a message (naming the nearest files or keys) for a file or key the resource
    /// folder's settings do not hold, or a value of another kind than the file's.
    static bool parse(std::string_view argument, const std::filesystem::path& resources, SettingOption& out,
                      std::string& error);
};
