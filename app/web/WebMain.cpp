// The game in a browser: the same session as the desktop's sceneplay, with the page's canvas
// as its view, driven by the page's animation frames. The page passes its address's query as
// the one argument; its settings are the command line's options.

#include <emscripten/emscripten.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/CommandStatus.h"
#include "app/FrameView.h"
#include "app/GameSession.h"
#include "app/RunOptions.h"
#include "app/StateDocument.h"
#include "app/web/BrowserBackends.h"
#include "app/web/ControlSnapshot.h"
#include "app/web/QueryArguments.h"
#include "app/web/WebView.h"
#include "platform/core/World.h"
#include "platform/web/BrowserCanvas.h"
#include "platform/web/BrowserStore.h"
#include "platform/web/CanvasFit.h"
#include "platform/web/ConsoleLogSink.h"
#include "platform/web/FrameSlots.h"

namespace {

// The data the build packs with the page, and the URL the in-page geolocation answer stands at.
constexpr const char* kScenes = "/data/scenes";
constexpr const char* kResources = "/data/resources";
constexpr const char* kOfflineGeoUrl = "http://offline-geo.example.com/json";

// The one run of the page, alive from main to the page's end.
struct Page {
    std::unique_ptr<GameSession> session;
    WebView* view = nullptr;
    long long framesDrawn = 0;
    host::web::FrameSlots slots;
    std::string reply;  // the last text handed to the page's script
};

Page& page() {
    static Page* p = new Page;
    return *p;
}

EM_JS(void, setStatus, (const char* status), {
    if (Module.onStatus) Module.onStatus(UTF8ToString(status));
});

int failPage(int status) {
    setStatus("failed");
    return status;
}

// Parses the arguments with the command line's own options; 0 or the exit status.
int parseArguments(const std::vector<std::string>& args, RunOptions& opt) {
    CLI::App app{"sceneplay in a browser"};
    addRunOptions(app, opt);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) { return fail(kExitUsage, e.what()); }
    return 0;
}

void tick() {
    Page& p = page();
    if (!p.slots.due(emscripten_get_now())) return;
    const bool goesOn = p.session->frame();
    if (p.view != nullptr) p.framesDrawn = p.view->framesDrawn();
    if (goesOn) return;
    emscripten_cancel_main_loop();
    const int status = p.session->finish();
    p.view = nullptr;
    // The store saved at the end is kept too.
    host::web::BrowserStore::sync();
    setStatus(status == 0 ? "finished" : "failed");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    if (std::string error; !QueryArguments::parse(argc > 1 ? argv[1] : "", args, error))
        return failPage(fail(kExitUsage, error));
    RunOptions opt;
    if (const int status = parseArguments(args, opt); status != 0) return failPage(status);
    // The page is the view, playing in real time until the game quits or a length is reached.
    opt.window = true;
    opt.renderer = "gl";
    opt.prefs = host::web::BrowserStore::kFile;
    opt.scenes = kScenes;
    opt.resources = kResources;

    // The screen and density the page gives, unless the address gives them: set before the
    // scene loads, as --screen and --dpi are, so the game starts at the phone's own.
    const bool fixedScreen = !opt.screen.empty();
    const float fixedDpi = opt.dpi;
    if (!fixedScreen || fixedDpi <= 0.0f) {
        const host::web::CanvasFit fit = host::web::BrowserCanvas::measure(0, 0, fixedDpi);
        if (!fixedScreen) opt.screen = std::to_string(fit.screenWidth()) + "x" + std::to_string(fit.screenHeight());
        if (fixedDpi <= 0.0f) opt.dpi = fit.dpi();
    }
    CheckedRunOptions checked;
    if (const int status = checkRunOptions(opt, checked); status != 0) return failPage(status);

    SessionBackends backends;
    const std::string offlineCountry = checked.offlineGeo;
    backends.install = [offlineCountry](host::World& world, const host::ads::SimulatedAdsConfig& ads) {
        installBrowserBackends(world, ads, offlineCountry, kOfflineGeoUrl);
    };
    backends.offlineGeo = [](const std::string&, std::string& url, std::string&) {
        url = kOfflineGeoUrl;
        return true;
    };
    backends.pacedByCaller = true;
    backends.log = std::make_shared<host::web::ConsoleLogSink>();
    backends.view = [fixedScreen, fixedDpi](host::World& world, host::render::Backend, int glSamples) {
        auto view = std::make_unique<WebView>(world, fixedScreen ? world.screen().width : 0,
                                              fixedScreen ? world.screen().height : 0, fixedDpi, glSamples);
        page().view = view.get();
        return std::unique_ptr<FrameView>(std::move(view));
    };
    Page& p = page();
    p.session = std::make_unique<GameSession>(std::move(opt), std::move(checked), std::move(backends));
    if (const int status = p.session->start(); status != 0) return failPage(status);
    setStatus("running");
    // The page's animation frames; main returns into the browser and the frames go on.
    emscripten_set_main_loop(tick, 0, 0);
    return 0;
}

// What the page's script asks of the game (see index.html); each reply stays valid until the next.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* sceneplay_snapshot() {
    Page& p = page();
    p.reply = p.view != nullptr ? ControlSnapshot::of(p.session->world(), p.view->fit()).dump() : "null";
    return p.reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* sceneplay_state() {
    Page& p = page();
    p.reply = p.view != nullptr ? stateDocument(p.session->world()).dump() : "null";
    return p.reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* sceneplay_rect_of(const char* path) {
    Page& p = page();
    p.reply = "null";
    if (p.view != nullptr && path != nullptr) {
        if (const auto r = ControlSnapshot::rectOf(p.session->world(), p.view->fit(), path))
            p.reply = nlohmann::json{{"x", r->x}, {"y", r->y}, {"width", r->width}, {"height", r->height}}.dump();
    }
    return p.reply.c_str();
}

EMSCRIPTEN_KEEPALIVE double sceneplay_frames_drawn() { return static_cast<double>(page().framesDrawn); }

}  // extern "C"
