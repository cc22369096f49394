#include "platform/core/SceneRegistry.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/text/Utf8.h"

namespace host {

void SceneRegistry::add(std::string name, nlohmann::json description) {
    described_[std::move(name)] = std::move(description);
}

bool SceneRegistry::isValidName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool SceneRegistry::has(std::string_view name) const {
    if (described_.find(name) != described_.end()) return true;
    if (!isValidName(name) || dir_.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(dir_ / (std::string(name) + ".json"), ec);
}

std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& entry : described_) out.push_back(entry.first);
    std::error_code ec;
    if (!dir_.empty()) {
        for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::filesystem::path& p = it->path();
            if (p.extension() != ".json" || !it->is_regular_file(ec)) continue;
            std::string name = p.stem().string();
            if (isValidName(name) && described_.find(name) == described_.end()) out.push_back(std::move(name));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<SceneRegistry::Found> SceneRegistry::find(std::string_view name, std::string& error) const {
    if (auto it = described_.find(name); it != described_.end()) return Found{it->second, "<code>"};
    if (!isValidName(name)) {
        error = "Unknown scene '" + std::string(name) + "'";
        return std::nullopt;
    }
    const std::filesystem::path path = dir_ / (std::string(name) + ".json");
    std::error_code ec;
    if (dir_.empty() || !std::filesystem::is_regular_file(path, ec)) {
        error = "Unknown scene '" + std::string(name) + "'";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Scene file " + path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Checked first: the parser's own message would quote the malformed bytes.
    if (const std::string bad = utf8::invalidReason(buffer.view()); !bad.empty()) {
        error = "Scene file " + path.string() + ": " + bad;
        return std::nullopt;
    }
    nlohmann::json description;
    try {
        description = nlohmann::json::parse(buffer.str());
    } catch (const nlohmann::json::parse_error& e) {
        error = "Scene file " + path.string() + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    return Found{std::move(description), path.string()};
}

}  // namespace host
