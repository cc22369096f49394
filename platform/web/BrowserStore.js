// The store's folder, read back from IndexedDB before the program starts (see BrowserStore.h).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
    FS.mkdir("/store");
    FS.mount(IDBFS, {}, "/store");
    addRunDependency("store");
    if (Module.onStatus) Module.onStatus("store");
    FS.syncfs(true, function (error) {
        // Without IndexedDB (a private window may refuse it) the game plays with a store that
        // lasts as long as the page.
        if (error) console.error("sceneplay: the store could not be read from IndexedDB: " + error);
        removeRunDependency("store");
    });
});
