/*
 * Finds the scene and resource folders by trying candidates in order and stopping at the first
 * that fits. The version without parameters collects the binary's path, the environment and the
 * compiled-in folders, and the other one searches with them.
 */
#include "app/DataPaths.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGameFolder = "gdpr_game";

// Works on whole path components, not on text prefixes: against /b/build, /b/build/app gives "app"
// and is inside, while /b/build2/app gives "../build2/app" and is not.
bool isInside(const fs::path& path, const fs::path& folder) {
    const fs::path rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

/// `<share>/<game>/scenes` and `.../resources`, when both are folders.
bool tryShare(const fs::path& share, DataPaths& out) {
    const fs::path base = share / kGameFolder;
    out.tried.push_back(base.string());
    std::error_code ec;
    // One missing folder rejects the pair, so scenes and resources are not mixed from two shares.
    if (!fs::is_directory(base / "scenes", ec) || !fs::is_directory(base / "resources", ec)) return false;
    out.scenes = (base / "scenes").string();
    out.resources = (base / "resources").string();
    return true;
}

}  // namespace

DataPaths findDataPaths(const std::string& executable, const char* xdgDataDirs, const std::string& buildDir,
                        const std::string& buildScenes, const std::string& buildResources) {
    DataPaths out;
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(executable, ec);
    if (ec) exe = fs::path(executable);
    if (!buildDir.empty() && !executable.empty()) {
        const fs::path build = fs::weakly_canonical(buildDir, ec);
        // A binary in its build tree ends the search here and never picks up installed data.
        if (!ec && isInside(exe, build)) {
            out.tried.push_back(buildScenes);
            out.scenes = buildScenes;
            out.resources = buildResources;
            return out;
        }
    }
    if (!executable.empty() && tryShare(exe.parent_path().parent_path() / "share", out)) return out;
    // An unset or empty XDG_DATA_DIRS means the standard default.
    std::string_view dirs =
        (xdgDataDirs != nullptr && *xdgDataDirs != '\0') ? xdgDataDirs : "/usr/local/share:/usr/share";
    // Takes one entry a turn: "/a::/b" gives /a, an empty entry that is skipped, and /b.
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // Relative entries are ignored, as the base directory rules say.
        if (!dir.empty() && fs::path(dir).is_absolute() && tryShare(fs::path(dir), out)) return out;
    }
    return out;
}

DataPaths findDataPaths() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
#ifdef GAME_BUILD_DIR
    const std::string buildDir = GAME_BUILD_DIR, scenes = GAME_SCENE_DIR, resources = GAME_RESOURCE_DIR;
#else
    const std::string buildDir, scenes, resources;
#endif
    // An unreadable link becomes an empty path, which leaves only the XDG folders to try.
    return findDataPaths(ec ? std::string() : self.string(), std::getenv("XDG_DATA_DIRS"), buildDir, scenes, resources);
}
