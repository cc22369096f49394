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
#include "platform/gui/Gui.h"
#include "platform/locale/LanguageChoice.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"
#include "platform/render/FrameRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/text/Ascii.h"
#include "platform/text/Numbers.h"

namespace {

// The compiled catalogues, one folder per language, under the resource folder.
constexpr const char* kLocaleFolder = "locale";

bool parseScreen(const std::string& text, host::Screen& out) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!host::parseWhole(std::string_view(text).substr(0, x), w) ||
        !host::parseWhole(std::string_view(text).substr(x + 1), h))
        return false;
    if (w <= 0 || h <= 0 || w > 100000 || h > 100000) return false;
    out.width = w;
    out.height = h;
    return true;
}

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool parseDate(const std::string& text, host::LocalDate& out) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int y = 0, m = 0, d = 0;
    const std::string_view s(text);
    // Digits only: a plain number parse would take "-001" as a year.
    if (!allDigits(s.substr(0, 4)) || !allDigits(s.substr(5, 2)) || !allDigits(s.substr(8, 2))) return false;
    if (!host::parseWhole(s.substr(0, 4), y) || !host::parseWhole(s.substr(5, 2), m) ||
        !host::parseWhole(s.substr(8, 2), d))
        return false;
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int days = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > days) return false;
    out = host::LocalDate{y, m, d};
    return true;
}

bool isCountryCode(const std::string& cc) {
    return cc.size() == 2 && cc[0] >= 'A' && cc[0] <= 'Z' && cc[1] >= 'A' && cc[1] <= 'Z';
}

}  // namespace

GameSession::GameSession(RunOptions opt, SessionBackends backends)
    : opt_(std::move(opt)), backends_(std::move(backends)) {}

GameSession::~GameSession() = default;

int GameSession::start() {
    startStatus_ = [this] {
        if (const int status = checkArguments(); status != 0) return status;
        wireWorld();
        if (const int status = scheduleOutputs(); status != 0) return status;
        if (const int status = loadScript(); status != 0) return status;
        if (const int status = checkPictureSize(); status != 0) return status;
        if (const int status = routeGeolocation(); status != 0) return status;
        if (const int status = stageFirstScene(); status != 0) return status;
        if (const int status = openStore(); status != 0) return status;
        setUpDevice();
        if (!world_->loadScene(opt_.scene)) return fail(kExitFailure, world_->lastSceneError());
        return openView();
    }();
    return startStatus_;
}

// Checked before anything runs, so that a bad argument never produces half a run; 0 or the exit status.
int GameSession::checkArguments() {
    RunOptions& opt = opt_;
    CheckedArguments& checked = checked_;
    if (!opt.screen.empty() && !parseScreen(opt.screen, checked.screen))
        return fail(kExitUsage, "--screen: expected WIDTHxHEIGHT in pixels, e.g. 1280x720, got '" + opt.screen + "'");
    if (!opt.date.empty() && !parseDate(opt.date, checked.date))
        return fail(kExitUsage, "--date: expected a date YYYY-MM-DD, got '" + opt.date + "'");
    checked.offlineGeo = host::toAsciiUpper(opt.offlineGeo);
    if (!checked.offlineGeo.empty() && !isCountryCode(checked.offlineGeo))
        return fail(kExitUsage,
                    "--offline-geo: expected a two-letter upper-case country code, got '" + opt.offlineGeo + "'");
    if (!opt.deviceRegion.empty() && !isCountryCode(opt.deviceRegion))
        return fail(kExitUsage,
                    "--device-region: expected a two-letter upper-case country code, got '" + opt.deviceRegion + "'");
    if (!opt.language.empty() && !host::LanguageChoice::wellFormed(opt.language))
        return fail(kExitUsage, "--language: expected a language tag such as de or pt-BR, got '" + opt.language + "'");
    if (!opt.geoUrl.empty() && opt.geoUrl.rfind("http://", 0) != 0 && opt.geoUrl.rfind("https://", 0) != 0)
        return fail(kExitUsage, "--geo-url: expected an http:// or https:// address, got '" + opt.geoUrl + "'");
    std::string prefsError;
    int prefsStatus = 0;
    const auto resolvedPrefs = resolvePrefsPath(opt.prefs, StoreUse::Write, prefsError, prefsStatus);
    if (!resolvedPrefs) return fail(prefsStatus, prefsError);
    checked.prefsPath = *resolvedPrefs;
    if (std::vector<std::string> error; !resolveDataPaths(opt, error)) return fail(kExitFailure, error);
    std::error_code ec;
    if (!std::filesystem::is_directory(opt.scenes, ec)) return fail(kExitFailure, "no scene folder " + opt.scenes);
    if (!std::filesystem::is_directory(opt.resources, ec))
        return fail(kExitFailure, "no resource folder " + opt.resources);
    for (const std::string& given : opt.settings) {
        SettingOption setting;
        if (std::string error; !SettingOption::parse(given, opt.resources, setting, error))
            return fail(kExitUsage, error);
        checked.settings.push_back(std::move(setting));
    }
    return 0;
}

// The world with its backends, classes, folders, settings and language.
void GameSession::wireWorld() {
    world_ = std::make_unique<host::World>();
    host::World& world = *world_;
    host::ads::SimulatedAdsConfig ads;
    if (!opt_.ads.empty()) {
        ads.fill = opt_.ads == "failed"   ? host::ads::SimulatedAdsConfig::Failed
                   : opt_.ads == "silent" ? host::ads::SimulatedAdsConfig::Silent
                                          : host::ads::SimulatedAdsConfig::Served;
    }
    if (backends_.install) backends_.install(world, ads);
    registerAllComponents(world.types());
    world.scenes().setDirectory(opt_.scenes);
    auto resources = std::make_unique<host::Resources>(opt_.resources, world.log());
    for (SettingOption& s : checked_.settings) resources->overrideSetting(s.file, s.keyPath, s.json);
    world.setResources(std::move(resources));
    world.localization().setFolder(std::filesystem::path(opt_.resources) / kLocaleFolder);
    const std::string language = opt_.language.empty()
                                     ? host::LanguageChoice::deviceTag([](const char* n) { return std::getenv(n); })
                                     : host::LanguageChoice::normalised(opt_.language);
    world.localization().setDeviceLanguage(language);
    if (!opt_.language.empty() && world.localization().tag() == "en" &&
        host::LanguageChoice::along(language, {}) != "en")
        std::cerr << "sceneplay: no catalogue speaks --language " << opt_.language
                  << "; the player reads the located country's language, else English\n";
}

// The state files and pictures the options ask for, at their game times.
int GameSession::scheduleOutputs() {
    states_.setStopCheck([this] { return stopSignal() != 0; });
    for (const auto& [when, file] : opt_.stateAt) {
        double at = 0.0;
        if (!host::parseWhole(when, at) || at < 0.0 || at > kMaxSeconds)
            return fail(kExitUsage, "--state-at: expected SECONDS FILE, got '" + when + "' for SECONDS");
        if (std::string error; !StateFileWriter::checkPath(file, error)) return fail(kExitFailure, error);
        states_.at(at, file);
    }
    std::vector<PictureWriter::Timed> timedPictures;
    if (std::string error; !PictureWriter::parse(opt_.snapshotAt, timedPictures, error)) return fail(kExitUsage, error);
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
    if (!ScriptedInput::parse(text, world_->types(), world_->scenes(), actions, error))
        return fail(kExitFailure, opt_.input + ": " + error);
    script_ = std::make_unique<ScriptedInput>(std::move(actions));
    if (!checkScriptPictures(*script_, error)) return fail(kExitFailure, opt_.input + ": " + error);
    for (const auto& a : script_->actions()) {
        if (a.kind == ScriptedInput::Action::Kind::State && !StateFileWriter::checkPath(a.path, error))
            return fail(kExitFailure, opt_.input + ": line " + std::to_string(a.line) + ": " + error);
    }
    script_->setStateHandler([this](const std::string& path) { states_.atEndOfFrame(path); });
    return 0;
}

// A run that draws is held to the renderer's largest picture.
int GameSession::checkPictureSize() const {
    const bool scriptDraws =
        script_ && std::any_of(script_->actions().begin(), script_->actions().end(),
                               [](const auto& a) { return a.kind == ScriptedInput::Action::Kind::Snapshot; });
    const bool draws = opt_.window || timedPictures_ || scriptDraws;
    const host::Screen& screen = checked_.screen;
    if (draws &&
        (screen.width > host::render::FrameRenderer::kMaxSide || screen.height > host::render::FrameRenderer::kMaxSide))
        return fail(kExitUsage, "--screen: pictures are at most " +
                                    std::to_string(host::render::FrameRenderer::kMaxSide) + " pixels a side, got '" +
                                    opt_.screen + "'");
    return 0;
}

int GameSession::routeGeolocation() {
    if (!checked_.offlineGeo.empty() && !backends_.offlineGeoUrl.empty()) {
        world_->setFieldOverride("CountryDetection", "geoLocationUrl", backends_.offlineGeoUrl);
    } else if (!checked_.offlineGeo.empty()) {
        std::string error;
        if (!responder_.start(checked_.offlineGeo, error)) return fail(kExitFailure, error);
        world_->setFieldOverride("CountryDetection", "geoLocationUrl", responder_.url());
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
    if (!opt_.events.empty()) {
        if (std::string eventsError; !events_.open(opt_.events, eventsError)) return fail(kExitFailure, eventsError);
    }
    if (opt_.window && !backends_.view)
        return fail(kExitUsage, "--window: this build has no window (it was built without SDL2 and Dear ImGui)");
    return 0;
}

int GameSession::openStore() {
    if (opt_.realtime || opt_.window) std::cout << std::unitbuf;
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
    if (!opt_.screen.empty()) {
        world.screen() = checked_.screen;
        world.gui().setScreenSize(
            {static_cast<float>(checked_.screen.width), static_cast<float>(checked_.screen.height)});
    }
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
    if (const auto labels = DebugSettings::onOff(opt_.developerLabels)) debug_.developerLabels = *labels;
    pictures_->showDeveloperLabels(debug_.developerLabels);
    render_ = RenderSettings::load(world.resources(), world.log());
    if (opt_.glSamples >= 0) render_.glSamples = opt_.glSamples;
    pictures_->useRenderer(rendererOr(host::render::Backend::Cairo), render_.glSamples);
}

host::render::Backend GameSession::rendererOr(host::render::Backend fallback) const {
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
    driver_.emplace(*world_, backends_.pacedByCaller        ? FrameDriver::Pacing::External
                             : opt_.realtime || opt_.window ? FrameDriver::Pacing::Realtime
                                                            : FrameDriver::Pacing::Deterministic);
    if (opt_.window) {
        view_ = backends_.view(*world_, rendererOr(host::render::Backend::Gl), render_.glSamples);
        if (std::string error; !view_->open(error)) return fail(kExitFailure, error);
        view_->renderer().showDeveloperLabels(debug_.developerLabels);
        pictures_->takeFrom(&view_->renderer());
        world_->trace().setSink([this](const nlohmann::json& line) {
            events_.write(line);
            view_->noteEvent(line);
        });
    }
    sceneFailures_ = world_->failedSceneLoads();
    return 0;
}

int GameSession::stopSignal() const { return backends_.stopSignal ? backends_.stopSignal() : 0; }

bool GameSession::keepsGoing() const {
    return (frames_ < 0 || driver_->framesRun() < frames_) && !world_->app().quitRequested() && stopSignal() == 0;
}

bool GameSession::frame() {
    if (startStatus_ != 0 || finishStatus_ || !keepsGoing()) return false;
    return applyFrame() && keepsGoing();
}

// One turn of the play loop; false when the run must stop at once.
bool GameSession::applyFrame() {
    host::World& world = *world_;
    // Closing the window ends the run as a quit does.
    if (view_ && !view_->beforeFrame()) return false;
    const std::size_t skipped = script_ ? script_->applyDue(world, std::cerr) : 0;
    if (skipped > 0 && opt_.strict) {
        std::cerr << "sceneplay: --strict: a script action could not be applied; the run stops\n";
        failed_ = true;
        return false;
    }
    states_.beforeFrame(world);
    pictures_->beforeFrame(world.time().timeAsDouble());
    driver_->step();
    if (std::string error; view_ && !view_->afterFrame(*driver_, error)) {
        std::cerr << "sceneplay: " << error << '\n';
        failed_ = true;
        return false;
    }
    if (!states_.afterFrame(world, std::cerr)) failed_ = true;
    if (world.failedSceneLoads() != sceneFailures_) {
        // The game stays where it was, as it does on a device; here it is said outside the log too.
        sceneFailures_ = world.failedSceneLoads();
        fail(0, "a scene could not be loaded: " + world.lastSceneError());
        if (opt_.strict) {
            std::cerr << "sceneplay: --strict: a scene could not be loaded; the run stops\n";
            failed_ = true;
            return false;
        }
    }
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
    if (!finishStatus_) finishStatus_ = report();
    return *finishStatus_;
}

int GameSession::report() {
    host::World& world = *world_;
    if (const int signal = stopSignal(); signal != 0) {
        std::cerr << "sceneplay: " << (signal == SIGINT ? "SIGINT" : "SIGTERM") << ": the run ends as a quit does\n";
    }
    // Running out of time ends the application as a quit does: the store is saved.
    if (view_) world.trace().setSink([this](const nlohmann::json& line) { events_.write(line); });
    view_.reset();
    world.shutdown();
    std::cout.flush();
    const std::string& prefsPath = checked_.prefsPath;
    const bool storeSaved = reportStoreSaves(world.prefs(), prefsPath, std::cerr);
    const bool eventsOk = events_.close();
    std::cerr << host::escapeControlCharacters(runSummary(world, driver_->framesRun(), prefsPath, opt_.events)) << '\n';
    if (!eventsOk) return fail(kExitFailure, "writing the events file " + opt_.events + " failed");
    for (const auto& missed : pictures_->missed())
        return fail(kExitFailure, "the run ended before " + host::formatPlain(static_cast<float>(missed.at)) +
                                      " s: no picture " + missed.path);
    for (const auto& missed : states_.missed())
        return fail(kExitFailure, "the run ended before " + host::formatPlain(static_cast<float>(missed.at)) +
                                      " s: no state file " + missed.path);
    return failed_ || !storeSaved ? kExitFailure : 0;
}
