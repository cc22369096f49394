#include "platform/web/BrowserStore.h"

#include <emscripten/emscripten.h>

#include "platform/prefs/PreferencesStore.h"

namespace {

// No arrow functions here: the preprocessor splits "=>" in two.
// One write-back at a time (IDBFS mixes up overlapping ones); a save during one is written by
// another right after it. The page counts the finished ones for whoever waits for them.
EM_JS(void, syncStoreFolder, (), {
    const store = Module.sceneplayStore || (Module.sceneplayStore = {busy : false, again : false, syncs : 0});
    if (store.busy) {
        store.again = true;
        return;
    }
    const run = function() {
        store.busy = true;
        FS.syncfs(
            false, function(error) {
                store.busy = false;
                if (error) {
                    console.error("sceneplay: the store could not be written to IndexedDB: " + error);
                } else {
                    store.syncs++;
                }
                if (store.again) {
                    store.again = false;
                    run();
                }
            });
    };
    run();
});

}  // namespace

namespace host::web {

void BrowserStore::afterFrame(const PreferencesStore& store) {
    const int saves = store.saveReport().saves;
    if (saves == saves_) return;
    saves_ = saves;
    sync();
}

void BrowserStore::sync() { syncStoreFolder(); }

}  // namespace host::web
