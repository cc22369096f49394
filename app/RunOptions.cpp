#include "app/RunOptions.h"

#include "app/DataPaths.h"

bool resolveDataPaths(RunOptions& opt, std::vector<std::string>& error) {
    if (!opt.scenes.empty() && !opt.resources.empty()) return true;
    const DataPaths found = findDataPaths();
    if (found.scenes.empty()) {
        error = {"cannot find the game's data (scenes and resources); looked in:"};
        for (const std::string& t : found.tried) error.push_back(t);
        error.emplace_back("give --scenes DIR and --resources DIR");
        return false;
    }
    if (opt.scenes.empty()) opt.scenes = found.scenes;
    if (opt.resources.empty()) opt.resources = found.resources;
    return true;
}
