#pragma once

namespace host {
class PreferencesStore;
}

namespace host::web {

/// The store's file in the browser: a SQLite file in a folder that IndexedDB keeps (emscripten's
/// IDBFS). The page's script (BrowserStore.js) mounts the folder and reads it back from
/// IndexedDB before the program starts; after each save of the game's store the folder is
/// written back, so a reload finds the choices made.
class BrowserStore {
public:
    /// The folder IndexedDB keeps; also the name of its database there.
    static constexpr const char* kFolder = "/store";
    /// The store's SQLite file in it.
    static constexpr const char* kFile = "/store/prefs.db";

    /// Writes the folder back when the store has saved since the last call; cheap otherwise.
    void afterFrame(const PreferencesStore& store);
    /// Writes the folder back now (at the end of a run).
    static void sync();

private:
    int saves_ = 0;
};

}  // namespace host::web
