#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/http/CurlHttpClient.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/resources/Resources.h"
#include "region/CountryData.h"
#include "region/CountryDetection.h"
#include "region/ScreenCtrl.h"
#include "tests/support/TestWorld.h"

namespace region_test {

inline constexpr const char* kFirstLineSaved = "Locate: Current Location, allowed to load saved location";
inline constexpr const char* kFirstLineGiven = "Locate: Current Location, ignoring saved data";
inline constexpr const char* kNotLocated = "CountryDetection.Locate: Could not locate. - XX, Unknown, Unknown";

/// A start-up scene: the scaling service, an inactive consent panel, an empty "Menu" scene to go
/// to, and the real flag artwork. The detector survives the load of "Menu" so its results stay
/// readable.
struct DetectionStage {
    testing_support::TestWorld t;
    host::Ref<host::GameObject> panel;

    explicit DetectionStage(const std::string& resourceRoot = GAME_RESOURCE_DIR, bool withScreenCtrl = true) {
        // The detection's requests travel to loopback servers, over the network client.
        t.world.setHttp(std::make_unique<host::CurlHttpClient>());
        t.world.setResources(std::make_unique<host::Resources>(resourceRoot, t.world.log()));
        t.world.scenes().add("Menu", {{"objects", nlohmann::json::array()}});
        if (withScreenCtrl) t.world.createObject("ScreenCtrl").addComponent<ScreenCtrl>();
        panel = &t.world.createObject("GDPRPanel", nullptr, false);
        t.log->clear();
    }

    /// A detector with its table, saving and auto start on, woken after `configure`.
    CountryDetection& detector(const std::string& url, const std::function<void(CountryDetection&)>& configure = {},
                               bool withTable = true) {
        host::GameObject& object = t.world.createObject("CountryDetection", nullptr, false);
        t.world.dontDestroyOnLoad(object);
        if (withTable) object.addComponent<CountryData>();
        CountryDetection& d = object.addComponent<CountryDetection>();
        d.autoStart = true;
        d.saveCountryCode = true;
        d.geoLocationUrl = url;
        d.GDPRPanel = panel;
        if (configure) configure(d);
        object.setActive(true);
        return d;
    }

    /// The answer travels in real time: waits for every transfer to finish without advancing game time.
    bool awaitTransfers() {
        host::HttpClient& http = t.world.http();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (http.pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            http.pump();
            if (http.pendingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return http.pendingCount() == 0;
    }

    /// Pumps the client (no game time passes) until `count` requests have reached `server`.
    template <class Server>
    bool reach(Server& server, int count = 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (server.requests() < count && std::chrono::steady_clock::now() < deadline) {
            t.world.http().pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return server.requests() >= count;
    }

    /// Frames until the locate has finished, at most `maxFrames`.
    bool runUntilDone(const CountryDetection& d, int maxFrames = 30) {
        for (int i = 0; i < maxFrames && !d.done; ++i) t.frames(1);
        return d.done;
    }

    /// Waits for the answer, then lets the next poll take it.
    bool finish(const CountryDetection& d) { return awaitTransfers() && runUntilDone(d); }

    /// The scene after one more frame (a requested load happens when a frame ends).
    std::string sceneAfterFrame() {
        t.frames(1);
        return t.world.activeSceneName();
    }

    host::PreferencesStore& prefs() { return t.world.prefs(); }
};

}  // namespace region_test
