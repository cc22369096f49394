#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "app/Command.h"

namespace CLI {
class App;
}
namespace host {
class PreferencesStore;
}

/// What a command does with the store.
enum class StoreUse {
    Read,   // reads only: the store must be there
    Write,  // a run or an edit: the store (or the folder it goes in) must be writable
};

/// Where the store lives: the explicit --prefs FILE, whose folder must exist, or the default in
/// the user's data folder (created at the first save). Checked before anything runs: anything at
/// the path that is not a regular file is refused untouched, and so is a store that `use` cannot
/// work with. Empty with `error` and the exit `status` set when refused.
std::optional<std::string> resolvePrefsPath(const std::string& explicitPath, StoreUse use, std::string& error,
                                            int& status);

/// False, with a message on `err` naming the file and the reason, when the store could not be
/// read at start; nothing may run then, or its saves would overwrite what the file holds.
bool reportStoreLoad(const host::PreferencesStore& store, const std::string& path, std::ostream& err);
/// False, with a message on `err` naming the file and the reason, when any save of the run failed.
bool reportStoreSaves(const host::PreferencesStore& store, const std::string& path, std::ostream& err);

/// `sceneplay prefs list | get KEY | set KEY VALUE | delete KEY | clear`; `--prefs FILE` goes
/// before or after the action.
class PrefsCommand final : public Command {
public:
    /// `prefsOption` receives --prefs (the run's own, so that it may also come first).
    explicit PrefsCommand(std::string& prefsOption) : prefsOption_(prefsOption) {}

    void declare(CLI::App& app) override;
    bool chosen() const override;
    /// The store the action may use, and a key and value that are text.
    int check() override;
    /// The chosen action on the store.
    int run() override;

private:
    enum class Action { None, List, Get, Set, Delete, Clear };
    /// The chosen action only reads the store (list, get).
    bool readsOnly() const;

    std::string& prefsOption_;
    CLI::App* command_ = nullptr;
    Action action_ = Action::None;
    std::string key_;
    std::string value_;
    std::string type_;  // --type of set: "int", "string" or "" (the key's own)
    std::string path_;
};
