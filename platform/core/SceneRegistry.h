#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace host {

/// Scenes by name: descriptions registered in code and JSON files "<name>.json" in a folder.
class SceneRegistry {
public:
    void add(std::string name, nlohmann::json description);
    void setDirectory(std::filesystem::path dir) { dir_ = std::move(dir); }
    const std::filesystem::path& directory() const { return dir_; }

    /// Letters, digits, '_' and '-' only, so a name can never point outside the folder.
    static bool isValidName(std::string_view name);
    bool has(std::string_view name) const;
    /// Every scene there is, sorted: those registered in code and the folder's files.
    std::vector<std::string> names() const;

    SceneRegistry();
    ~SceneRegistry();
    SceneRegistry(const SceneRegistry&) = delete;
    SceneRegistry& operator=(const SceneRegistry&) = delete;

    /// The description of a scene and its source (file path, or "<code>" for a scene registered
    /// in code); false with a message when it is unknown, unreadable, larger than
    /// SceneFile::kMaxBytes, not JSON, or a symlink that leads outside the folder.
    bool find(std::string_view name, nlohmann::json& description, std::string& source, std::string& error) const;

private:
    /// The file of a scene in the folder; nullopt with a message when there is none or it leads
    /// outside the folder.
    std::optional<std::filesystem::path> fileOf(std::string_view name, std::string& error) const;

    std::map<std::string, nlohmann::json, std::less<>> described_;
    std::filesystem::path dir_;
};

}  // namespace host
