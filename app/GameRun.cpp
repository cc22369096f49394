/*
 * Holds what the command line can ask of the game: play it, list its scenes or classes, or look up
 * one field's default. Playing hands the session its desktop backends and then drives start, frame
 * and finish, while a signal handler and the session's polling share one flag. The listing and the
 * lookup need no session, only registered types.
 */
#include "app/GameRun.h"

#include <signal.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/GameBackends.h"
#include "app/GameComponents.h"
#include "app/GameSession.h"
#include "app/OfflineGeoResponder.h"
#include "app/SceneListing.h"
#ifdef GAME_HAVE_WINDOW
#include "app/WindowPlay.h"
#endif
#include "platform/ads/SimulatedAdsConfig.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace {

// Set by SIGINT or SIGTERM: the run ends at the next frame as a quit does, and the store is saved.
volatile std::sig_atomic_t stopSignal = 0;

// Only stores the number, since little else is allowed inside a signal handler; the session polls
// the flag between frames.
extern "C" void onStopSignal(int signal) { stopSignal = signal; }

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A second one ends the program at once, should the first not get through.
    action.sa_flags = SA_RESETHAND;
    // The reset applies to each signal separately: SIGINT followed by SIGTERM still only
    // overwrites the flag, while a second SIGINT kills the program.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

std::string fieldDefault(const std::string& cls, const std::string& field) {
    host::TypeRegistry types;
    registerAllComponents(types);
    const host::TypeInfo* type = types.find(cls);
    const host::FieldInfo* info = type != nullptr ? type->field(field) : nullptr;
    // An unknown class, an unknown field and a field without a getter all give an empty string.
    if (info == nullptr || !info->get) return {};
    const auto fresh = type->create();
    nlohmann::json value;
    info->get(*fresh, host::SaveContext{types, nullptr}, value);
    // A string comes back without JSON quotes, other values as JSON text, such as true or 0.5.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

int runGame(RunOptions opt) {
    catchStopSignals();
    SessionBackends backends;
    backends.install = [](host::World& world, const host::ads::SimulatedAdsConfig& ads) {
        installGameBackends(world, ads);
    };
    backends.log = std::make_shared<host::StreamLogSink>(std::cout);
#ifdef GAME_HAVE_WINDOW
    backends.view = [](host::World& world, host::render::Backend backend, int glSamples) {
        return std::make_unique<WindowPlay>(world, backend, glSamples);
    };
#endif
    backends.stopSignal = [] { return static_cast<int>(stopSignal); };
    auto responder = std::make_shared<OfflineGeoResponder>();
    // The lambda shares ownership of the responder, so it goes on answering for as long as the
    // session keeps its backends.
    backends.offlineGeo = [responder](const std::string& country, std::string& url, std::string& error) {
        if (!responder->start(country, error)) return false;
        url = responder->url();
        return true;
    };
    GameSession session(std::move(opt), std::move(backends));
    if (const int status = session.start(); status != 0) return status;
    while (session.frame()) {}
    return session.finish();
}

int runListing(RunOptions opt, bool classes, const std::string& listed) {
    if (std::vector<std::string> error; !resolveDataPaths(opt, error)) return fail(kExitFailure, error);
    std::string error;
    host::World world;
    registerAllComponents(world.types());
    world.scenes().setDirectory(opt.scenes);
    world.setResources(std::make_unique<host::Resources>(opt.resources, world.log()));
    if (classes) {
        if (!printClasses(world.types(), listed, std::cout, error)) return fail(kExitFailure, error);
        return 0;
    }
    const std::vector<std::string> scenes = listed.empty() ? world.scenes().names() : std::vector<std::string>{listed};
    for (const std::string& scene : scenes) {
        // Only a listing of all scenes needs headings; a single named scene prints just its tree.
        if (listed.empty()) std::cout << host::escapeControlCharacters(scene) << ":\n";
        if (!printSceneTree(world, scene, std::cout, error)) return fail(kExitFailure, error);
    }
    return 0;
}
