#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}
namespace host {
class PreferencesStore;
}

/// Where the store lives: the explicit --prefs FILE, whose folder must exist, or the default in
/// the user's data folder (created at the first save). Empty with `error` set when refused.
std::optional<std::string> resolvePrefsPath(const std::string& explicitPath, std::string& error);

/// False, with a message on `err` naming the file and the reason, when the store could not be
/// read at start; nothing may run then, or its saves would overwrite what the file holds.
bool reportStoreLoad(const host::PreferencesStore& store, const std::string& path, std::ostream& err);
/// False, with a message on `err` naming the file and the reason, when any save of the run failed.
bool reportStoreSaves(const host::PreferencesStore& store, const std::string& path, std::ostream& err);

/// `sceneplay prefs list | get KEY | set KEY VALUE | delete KEY | clear`; `--prefs FILE` goes
/// before or after the action.
class PrefsCommand {
public:
    /// Adds the subcommand to `app`; `prefsOption` receives --prefs.
    PrefsCommand(CLI::App& app, std::string& prefsOption);

    bool chosen() const;
    /// Runs the chosen action on the store at `path`; returns the exit status.
    int run(const std::string& path) const;

private:
    enum class Action { None, List, Get, Set, Delete, Clear };
    CLI::App* command_ = nullptr;
    Action action_ = Action::None;
    std::string key_;
    std::string value_;
};
