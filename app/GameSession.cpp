/*
 * Plays one run of a scene in three phases: start builds the world, frame advances it, and finish
 * shuts it down and turns what happened into an exit status. The steps of start depend on their
 * order and end at the first non-zero status, with the script checks and a trial build of the
 * scene placed before the preferences store is opened. Each frame takes input and script actions
 * first, then steps the game, then draws and writes outputs. Failures during play gather in
 * failed_, which makes the final status a failure even when the run went on.
 */
#include "app/GameSession.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/FrameView.h"
#include "app/GameComponents.h"
#include "app/PictureWriter.h"
#include "app/PrefsCommand.h"
#include "app/RunSummary.h"
#include "app/SceneListing.h"
#include "app/ScriptedInput.h"
#include "platform/ads/SimulatedAdsConfig.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/World.h"
#include "platform/locale/LanguageChoice.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"
#include "platform/render/FrameRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/text/Numbers.h"

namespace {

// The compiled catalogues, one folder per language, under the resource folder.
constexpr const char* kLocaleFolder = "locale";

}  // namespace

// Only takes over its arguments. Part of checked_ is moved out later by scheduleOutputs, one
// reason why start may run only once.
GameSession::GameSession(RunOptions opt, CheckedRunOptions checked, SessionBackends backends)
    : opt_(std::move(opt)), checked_(std::move(checked)), backends_(std::move(backends)) {}

// Defined here because the header only forward-declares the picture writer, script and view, and
// unique_ptr needs complete types to delete them. Members are destroyed in reverse order: the view
// and driver before the world they use, the world before events_ and backends_.
GameSession::~GameSession() = default;

int GameSession::start() {
    // The lambda funnels each early return into startStatus_, which frame and finish test, so a
    // run refused at any step plays no frame and finishes with that same status.
    startStatus_ = [this] {
        wireWorld();
        if (const int status = scheduleOutputs(); status != 0) return status;
        if (const int status = loadScript(); status != 0) return status;
        if (const int status = checkPictureSize(); status != 0) return status;
        if (const int status = routeGeolocation(); status != 0) return status;
        if (const int status = stageFirstScene(); status != 0) return status;
        if (const int status = openStore(); status != 0) return status;
        // Comes after the store, because attaching the event log observes the store in place at
        // that moment, and before the scene, which then loads into a world that already has its
        // screen, date and region.
        setUpDevice();
        if (!world_->loadScene(opt_.scene)) return fail(kExitFailure, world_->lastSceneError());
        return openView();
    }();
    return startStatus_;
}

// The world with its backends, classes, folders, settings and language.
void GameSession::wireWorld() {
    world_ = std::make_unique<host::World>();
    host::World& world = *world_;
    host::ads::SimulatedAdsConfig ads;
    if (!opt_.ads.empty()) {
        // Any value other than "failed" and "silent" ends up as Served, so a further name for the
        // option needs its own branch here.
        ads.fill = opt_.ads == "failed"   ? host::ads::SimulatedAdsConfig::Failed
                   : opt_.ads == "silent" ? host::ads::SimulatedAdsConfig::Silent
                                          : host::ads::SimulatedAdsConfig::Served;
    }
    if (backends_.install) backends_.install(world, ads);
    registerAllComponents(world.types());
    world.scenes().setDirectory(opt_.scenes);
    auto resources = std::make_unique<host::Resources>(opt_.resources, world.log());
    // Overrides must be applied before the move below, which leaves `resources` empty.
    for (SettingOption& s : checked_.settings) resources->overrideSetting(s.file, s.keyPath, s.json);
    world.setResources(std::move(resources));
    world.localization().setFolder(std::filesystem::path(opt_.resources) / kLocaleFolder);
    const std::string language = opt_.language.empty()
                                     ? host::LanguageChoice::deviceTag([](const char* n) { return std::getenv(n); })
                                     : host::LanguageChoice::normalised(opt_.language);
    world.localization().setDeviceLanguage(language);
    // Warns only when a language was asked for, the game settled on "en", and the request does not
    // itself lead to "en".
    if (!opt_.language.empty() && world.localization().tag() == "en" &&
        host::LanguageChoice::along(language, {}) != "en")
        std::cerr << "sceneplay: no catalogue speaks --language " << opt_.language
                  << "; the player reads the located country's language, else English\n";
}

// The state files and pictures the options ask for, at their game times.
int GameSession::scheduleOutputs() {
    states_.setStopCheck([this] { return stopSignal() != 0; });
    if (const int status = checkOutputOptions(opt_, checked_); status != 0) return status;
    for (StateFileWriter::Timed& timed : checked_.states) states_.at(timed.at, std::move(timed.path));
    std::vector<PictureWriter::Timed>& timedPictures = checked_.pictures;
    // Noted before the list is moved away; checkPictureSize still needs to know later whether any
    // picture was timed.
    timedPictures_ = !timedPictures.empty();
    pictures_ = std::make_unique<PictureWriter>(std::move(timedPictures));
    return 0;
}

int GameSession::loadScript() {
    if (opt_.input.empty()) return 0;
    std::string text;
    std::string error;
    // "-" is standard input, for a script piped in; bounded as a file is.
    if (!host::BoundedFile::read(opt_.input == "-" ? "/dev/stdin" : opt_.input, ScriptedInput::kMaxBytes, text, error))
        return fail(kExitFailure, "the input script " + opt_.input + " " + error);
    std::vector<ScriptedInput::Action> actions;
    // Parsing is given the registered types and the scene folder, so wireWorld must have run.
    if (!ScriptedInput::parse(text, world_->types(), world_->scenes(), actions, error))
        return fail(kExitFailure, opt_.input + ": " + error);
    script_ = std::make_unique<ScriptedInput>(std::move(actions));
    if (!checkScriptPictures(*script_, error)) return fail(kExitFailure, opt_.input + ": " + error);
    // Every state path is checked now, so a bad one late in the script is refused with its line
    // number before any frame has run.
    for (const auto& a : script_->actions()) {
        if (a.kind == ScriptedInput::Action::Kind::State && !StateFileWriter::checkPath(a.path, error))
            return fail(kExitFailure, opt_.input + ": line " + std::to_string(a.line) + ": " + error);
    }
    // The script acts before the step, but the file is queued for the end of the frame and so
    // shows that frame's result.
    script_->setStateHandler([this](const std::string& path) { states_.atEndOfFrame(path); });
    return 0;
}

// A run that draws is held to the renderer's largest picture.
int GameSession::checkPictureSize() const {
    // script_ is null when no input script was given. The result also depends on timedPictures_,
    // so this runs after both scheduleOutputs and loadScript.
    const bool scriptDraws =
        script_ && std::any_of(script_->actions().begin(), script_->actions().end(),
                               [](const auto& a) { return a.kind == ScriptedInput::Action::Kind::Snapshot; });
    return checkDrawnScreen(opt_, checked_, opt_.window || timedPictures_ || scriptDraws);
}

int GameSession::routeGeolocation() {
    // The offline responder wins over --geo-url when both are given. Either way the field override
    // is in place before the first scene is staged or loaded.
    if (!checked_.offlineGeo.empty()) {
        if (!backends_.offlineGeo) return fail(kExitUsage, "--offline-geo: this build has no geolocation responder");
        std::string url;
        if (std::string error; !backends_.offlineGeo(checked_.offlineGeo, url, error)) return fail(kExitFailure, error);
        world_->setFieldOverride("CountryDetection", "geoLocationUrl", url);
    } else if (!opt_.geoUrl.empty()) {
        world_->setFieldOverride("CountryDetection", "geoLocationUrl", opt_.geoUrl);
    }
    return 0;
}

// The first scene is built aside once, so that a bad one is refused before the store is touched.
int GameSession::stageFirstScene() {
    std::string error;
    if (std::vector<std::unique_ptr<host::GameObject>> staged; !stageScene(*world_, opt_.scene, staged, error))
        return fail(kExitFailure, error);
    // Opening truncates an existing file, so it waits until the scene has proved buildable.
    if (!opt_.events.empty()) {
        if (std::string eventsError; !events_.open(opt_.events, eventsError)) return fail(kExitFailure, eventsError);
    }
    if (opt_.window && !backends_.view)
        return fail(kExitUsage, "--window: this build has no window (it was built without SDL2 and Dear ImGui)");
    return 0;
}

int GameSession::openStore() {
    // A run at wall-clock speed is watched live, so each piece of output is flushed at once; other
    // runs keep normal buffering.
    if (opt_.realtime || opt_.window) std::cout << std::unitbuf;
    // The sink is added before the store is created, or a warning logged while loading it would
    // not reach this sink.
    if (backends_.log) world_->log().addSink(backends_.log);
    // A corrupt store is moved aside with a warning on the log, and the run goes on empty.
    world_->setPreferences(std::make_unique<host::PreferencesStore>(
        std::make_unique<host::SqlitePreferencesBackend>(checked_.prefsPath), world_->log()));
    if (!reportStoreLoad(world_->prefs(), checked_.prefsPath, std::cerr)) return kExitFailure;
    return 0;
}

// The device the game believes it runs on: screen, date, region, density; and what it shows.
void GameSession::setUpDevice() {
    host::World& world = *world_;
    if (!opt_.screen.empty()) world.setScreen(checked_.screen);
    if (!opt_.date.empty()) world.clock().setDate(checked_.date);
    if (!opt_.deviceRegion.empty()) {
        world.setDeviceRegion(std::make_unique<host::FixedDeviceRegion>(opt_.deviceRegion));
    } else {
        world.setDeviceRegion(std::make_unique<host::LocaleDeviceRegion>());
    }
    if (opt_.dpi > 0.0f) world.input().setDpi(opt_.dpi);
    // The window's state panel lists the events, with or without a file for them.
    if (!opt_.events.empty() || opt_.window) events_.attach(world);

    debug_ = DebugSettings::load(world.resources(), world.log());
    // The command line wins over the loaded settings; without a usable on or off value the loaded
    // one stays.
    if (const auto labels = DebugSettings::onOff(opt_.developerLabels)) debug_.developerLabels = *labels;
    pictures_->showDeveloperLabels(debug_.developerLabels);
    render_ = RenderSettings::load(world.resources(), world.log());
    // A negative count means the option was not given, so 0 is a real choice and overrides the
    // settings.
    if (opt_.glSamples >= 0) render_.glSamples = opt_.glSamples;
    pictures_->useRenderer(rendererOr(host::render::Backend::Cairo), render_.glSamples);
}

host::render::Backend GameSession::rendererOr(host::render::Backend fallback) const {
    // An unset option leaves the choice to the caller: pictures fall back to Cairo, the window to
    // GL.
    if (opt_.renderer == "gl") return host::render::Backend::Gl;
    if (opt_.renderer == "cairo") return host::render::Backend::Cairo;
    return fallback;
}

// The frame driver, and the view a window run plays in.
int GameSession::openView() {
    using host::FrameDriver;
    // A window plays until it is closed, unless a length is given.
    frames_ = opt_.window && !opt_.timed ? -1
              : opt_.frames >= 0         ? opt_.frames
                                         : std::llround(opt_.seconds / static_cast<double>(FrameDriver::kFrameSeconds));
    // A caller that paces itself takes precedence even over a window or --realtime, since the
    // driver must then not wait for the clock as well.
    driver_.emplace(*world_, backends_.pacedByCaller        ? FrameDriver::Pacing::External
                             : opt_.realtime || opt_.window ? FrameDriver::Pacing::Realtime
                                                            : FrameDriver::Pacing::Deterministic);
    if (opt_.window) {
        view_ = backends_.view(*world_, rendererOr(host::render::Backend::Gl), render_.glSamples);
        if (std::string error; !view_->open(error)) return fail(kExitFailure, error);
        view_->renderer().showDeveloperLabels(debug_.developerLabels);
        // From here the pictures come from the window's renderer instead of the one chosen in
        // setUpDevice.
        pictures_->takeFrom(&view_->renderer());
        // Replaces the sink that attach installed, so it has to write to the events file itself.
        // Without an open file that write does nothing, and the view still gets the event.
        world_->trace().setSink([this](const nlohmann::json& line) {
            events_.write(line);
            view_->noteEvent(line);
        });
    }
    // The baseline against which applyFrame notices a new failed load.
    sceneFailures_ = world_->failedSceneLoads();
    return 0;
}

int GameSession::stopSignal() const { return backends_.stopSignal ? backends_.stopSignal() : 0; }

bool GameSession::keepsGoing() const {
    // A quit or a signal ends a run of any length; the frame count matters only when frames_ is
    // not negative.
    return (frames_ < 0 || driver_->framesRun() < frames_) && !world_->app().quitRequested() && stopSignal() == 0;
}

bool GameSession::frame() {
    // startStatus_ begins as a failure, so calling this before start does nothing; nor does it run
    // a frame after finish.
    if (startStatus_ != 0 || finishStatus_ || !keepsGoing()) return false;
    // Tested again after the frame so that the caller learns of the end at once: in a run of 3
    // frames, the third call runs its frame and returns false.
    return applyFrame() && keepsGoing();
}

// One turn of the play loop; false when the run must stop at once.
bool GameSession::applyFrame() {
    host::World& world = *world_;
    // Closing the window ends the run as a quit does.
    if (view_ && !view_->beforeFrame()) return false;
    // Script actions follow the player's input and precede the step, so this very frame sees them.
    const std::size_t skipped = script_ ? script_->applyDue(world, std::cerr) : 0;
    if (skipped > 0 && opt_.strict) {
        std::cerr << "sceneplay: --strict: a script action could not be applied; the run stops\n";
        failed_ = true;
        return false;
    }
    // Both writers get their turn before the step, while the world still holds the previous
    // frame's time.
    states_.beforeFrame(world);
    pictures_->beforeFrame(world.time().timeAsDouble());
    driver_->step();
    if (std::string error; view_ && !view_->afterFrame(*driver_, error)) {
        std::cerr << "sceneplay: " << error << '\n';
        failed_ = true;
        return false;
    }
    // A state file that fails marks the run as failed but lets it go on, unlike a view or picture
    // error, which stops it.
    if (!states_.afterFrame(world, std::cerr)) failed_ = true;
    if (world.failedSceneLoads() != sceneFailures_) {
        // The game stays where it was, as it does on a device; here it is said outside the log too.
        sceneFailures_ = world.failedSceneLoads();
        // Called only for its message; the status is dropped, and without --strict the run's
        // result is unaffected.
        fail(0, "a scene could not be loaded: " + world.lastSceneError());
        if (opt_.strict) {
            std::cerr << "sceneplay: --strict: a scene could not be loaded; the run stops\n";
            failed_ = true;
            return false;
        }
    }
    // Runs after the view has drawn, because in a window run the pictures use the view's renderer.
    // Snapshots the script asked for this frame are handed over here.
    if (std::string error;
        !pictures_->afterFrame(world, script_ ? script_->takeSnapshots() : std::vector<std::string>{}, error)) {
        std::cerr << "sceneplay: " << error << '\n';
        failed_ = true;
        return false;
    }
    return true;
}

int GameSession::finish() {
    if (startStatus_ != 0) return startStatus_;
    // The report runs once; later calls return the stored status without shutting down again.
    if (!finishStatus_) finishStatus_ = report();
    return *finishStatus_;
}

int GameSession::report() {
    host::World& world = *world_;
    // Any signal other than SIGINT is reported as SIGTERM.
    if (const int signal = stopSignal(); signal != 0) {
        std::cerr << "sceneplay: " << (signal == SIGINT ? "SIGINT" : "SIGTERM") << ": the run ends as a quit does\n";
    }
    // Running out of time ends the application as a quit does: the store is saved.
    if (view_) world.trace().setSink([this](const nlohmann::json& line) { events_.write(line); });
    view_.reset();
    world.shutdown();
    std::cout.flush();
    const std::string& prefsPath = checked_.prefsPath;
    // Asked only after shutdown, which is when the final save happens.
    const bool storeSaved = reportStoreSaves(world.prefs(), prefsPath, std::cerr);
    const bool eventsOk = events_.close();
    std::cerr << host::escapeControlCharacters(runSummary(world, driver_->framesRun(), prefsPath, opt_.events)) << '\n';
    if (!eventsOk) return fail(kExitFailure, "writing the events file " + opt_.events + " failed");
    // The loop returns on its first turn, so just the first missed picture is named, and a missed
    // state file only when no picture was missed.
    for (const auto& missed : pictures_->missed())
        return fail(kExitFailure, "the run ended before " + host::formatPlain(static_cast<float>(missed.at)) +
                                      " s: no picture " + missed.path);
    for (const auto& missed : states_.missed())
        return fail(kExitFailure, "the run ended before " + host::formatPlain(static_cast<float>(missed.at)) +
                                      " s: no state file " + missed.path);
    return failed_ || !storeSaved ? kExitFailure : 0;
}
