#include "app/RunCommand.h"

#include <signal.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <utility>

#include "app/GameBackends.h"
#include "app/GameSession.h"
#include "app/OfflineGeoResponder.h"
#ifdef GAME_HAVE_WINDOW
#include "app/WindowPlay.h"
#endif
#include "platform/log/Log.h"

namespace {

// Set by SIGINT or SIGTERM: the run ends at the next frame as a quit does, and the store is saved.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) { stopSignal = signal; }

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A second one ends the program at once, should the first not get through.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The desktop's: the network, the headless ad network, the log on standard output, the window.
SessionBackends desktopBackends() {
    SessionBackends backends;
    backends.install = installGameBackends;
    backends.log = std::make_shared<host::StreamLogSink>(std::cout);
#ifdef GAME_HAVE_WINDOW
    backends.view = [](host::World& world, host::render::Backend backend, int glSamples) {
        return std::make_unique<WindowPlay>(world, backend, glSamples);
    };
#endif
    backends.stopSignal = [] { return static_cast<int>(stopSignal); };
    auto responder = std::make_shared<OfflineGeoResponder>();
    backends.offlineGeo = [responder](const std::string& country, std::string& url, std::string& error) {
        if (!responder->start(country, error)) return false;
        url = responder->url();
        return true;
    };
    return backends;
}

}  // namespace

void RunCommand::declare(CLI::App& app) { addRunOptions(app, opt_); }

int RunCommand::check() {
    catchStopSignals();
    return checkRunOptions(opt_, checked_);
}

int RunCommand::run() {
    GameSession session(std::move(opt_), std::move(checked_), desktopBackends());
    if (const int status = session.start(); status != 0) return status;
    while (session.frame()) {}
    return session.finish();
}
