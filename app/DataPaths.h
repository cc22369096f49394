#pragma once

#include <string>
#include <vector>

/// Where the game's data folders (scenes, resources) are found when no option names them.
struct DataPaths {
    std::string scenes;
    std::string resources;
    /// Every place that was tried, in order, for the message when nothing is found.
    std::vector<std::string> tried;
};

/// A binary inside its build tree uses the source and build folders it was built from; any
/// other copy looks beside itself (`<prefix>/bin/../share/<game>`), then in each folder of
/// `XDG_DATA_DIRS` (default /usr/local/share:/usr/share). Empty fields where nothing is found.
DataPaths findDataPaths();

/// The same search with its inputs given, for tests: the running binary's path, the value of
/// XDG_DATA_DIRS (null when unset), and the build tree's folders (empty when not compiled in).
DataPaths findDataPaths(const std::string& executable, const char* xdgDataDirs, const std::string& buildDir,
                        const std::string& buildScenes, const std::string& buildResources);
