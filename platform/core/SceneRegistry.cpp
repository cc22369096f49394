/*
 * Looks a scene up by name, first among the descriptions held in memory, then as a JSON file in
 * one folder. For a file, find goes through the name and path checks of fileOf, a size-bounded
 * read, a UTF-8 check and the parse, and the first that fails ends it with a message. has stops
 * after fileOf, so it can accept a scene whose text find then refuses.
 */
#include "platform/core/SceneRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/BoundedFile.h"
#include "platform/core/SceneFile.h"

#include "platform/text/Utf8.h"

namespace host {

void SceneRegistry::add(std::string name, nlohmann::json description) {
    // A second add under the same name replaces the first. The name is not checked here.
    described_[std::move(name)] = std::move(description);
}

bool SceneRegistry::isValidName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::filesystem::path> SceneRegistry::fileOf(std::string_view name, std::string& error) const {
    namespace fs = std::filesystem;
    // Set up front as the message for the early returns below; the symlink case overwrites it and
    // success clears it.
    error = "Unknown scene '" + std::string(name) + "'";
    if (!isValidName(name) || dir_.empty()) return std::nullopt;
    fs::path path = dir_ / (std::string(name) + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    // A symlink in the folder must not lead out of it.
    const fs::path folder = fs::canonical(dir_, ec);
    // Skipped when the folder failed to resolve, since a second call would overwrite that error in
    // ec.
    const fs::path file = ec ? fs::path() : fs::canonical(path, ec);
    if (ec) return std::nullopt;
    // Compares whole path components, not characters: "/a/scenes2/x.json" does not count as inside
    // "/a/scenes".
    const auto [folderEnd, fileIt] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (folderEnd != folder.end() || fileIt == file.end()) {
        error = "Scene file " + path.string() + ": leads outside the scene folder";
        return std::nullopt;
    }
    error.clear();
    return path;
}

bool SceneRegistry::has(std::string_view name) const {
    if (described_.find(name) != described_.end()) return true;
    std::string error;
    return fileOf(name, error).has_value();
}

std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(described_.size());
    for (const auto& entry : described_) out.push_back(entry.first);
    std::error_code ec;
    if (!dir_.empty()) {
        // With an error code a missing folder does not throw; it just adds no names.
        for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::filesystem::path& p = it->path();
            if (p.extension() != ".json" || !it->is_regular_file(ec)) continue;
            std::string name = p.stem().string();
            // A file with a registered name is left out, as find would return the registered
            // description.
            if (isValidName(name) && described_.find(name) == described_.end()) out.push_back(std::move(name));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Defined here because the map's members need the complete json type, which the header only
// forward declares.
SceneRegistry::SceneRegistry() = default;
SceneRegistry::~SceneRegistry() = default;

bool SceneRegistry::find(std::string_view name, nlohmann::json& description, std::string& source,
                         std::string& error) const {
    if (auto it = described_.find(name); it != described_.end()) {
        description = it->second;
        source = "<code>";
        return true;
    }
    const std::optional<std::filesystem::path> path = fileOf(name, error);
    if (!path) return false;
    std::string text;
    std::string why;
    if (!BoundedFile::read(*path, SceneFile::kMaxBytes, text, why)) {
        error = "Scene file " + path->string() + ": " + why;
        return false;
    }
    // Checked first: the parser's own message would quote the malformed bytes.
    if (const std::string bad = utf8::invalidReason(text); !bad.empty()) {
        error = "Scene file " + path->string() + ": " + bad;
        return false;
    }
    // parse puts "Scene file SOURCE: " in front of its message itself, so nothing is added here.
    std::optional<nlohmann::json> parsed = SceneFile::parse(text, path->string(), error);
    if (!parsed) return false;
    description = std::move(*parsed);
    source = path->string();
    return true;
}

}  // namespace host
