#include "app/GameRun.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/DataPaths.h"
#include "app/DebugSettings.h"
#include "app/EventLog.h"
#include "app/GameBackends.h"
#include "app/GameComponents.h"
#include "app/OfflineGeoResponder.h"
#include "app/PictureWriter.h"
#include "app/PrefsCommand.h"
#include "app/RunSummary.h"
#include "app/SceneListing.h"
#include "app/ScriptedInput.h"
#include "app/SettingOption.h"
#include "app/StateFileWriter.h"
#ifdef GAME_HAVE_WINDOW
#include "app/WindowPlay.h"
#endif
#include "platform/ads/SimulatedAdsConfig.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/FrameDriver.h"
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

bool isCountryCode(const std::string& cc) {
    return cc.size() == 2 && cc[0] >= 'A' && cc[0] <= 'Z' && cc[1] >= 'A' && cc[1] <= 'Z';
}

}  // namespace

int fail(int status, const std::string& message) {
    std::cerr << "sceneplay: " << host::escapeControlCharacters(message) << '\n';
    return status;
}

int fail(int status, const std::vector<std::string>& lines) {
    // Each line escaped on its own, so that no text inside one can start another.
    const char* prefix = "sceneplay: ";
    for (const std::string& line : lines) {
        std::cerr << prefix << host::escapeControlCharacters(line) << '\n';
        prefix = "  ";
    }
    return status;
}

std::string fieldDefault(const std::string& cls, const std::string& field) {
    host::TypeRegistry types;
    registerAllComponents(types);
    const host::TypeInfo* type = types.find(cls);
    const host::FieldInfo* info = type != nullptr ? type->field(field) : nullptr;
    if (info == nullptr || !info->get) return {};
    const auto fresh = type->create();
    nlohmann::json value;
    info->get(*fresh, host::SaveContext{types, nullptr}, value);
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool resolveDataPaths(RunOptions& opt, std::vector<std::string>& error) {
    if (!opt.scenes.empty() && !opt.resources.empty()) return true;
    const DataPaths found = findDataPaths();
    if (found.scenes.empty()) {
        error = {"cannot find the game's data (scenes and resources); looked in:"};
        for (const std::string& t : found.tried) error.push_back(t);
        error.emplace_back("give --scenes DIR and --resources DIR");
        return false;
    }
    if (opt.scenes.empty()) opt.scenes = found.scenes;
    if (opt.resources.empty()) opt.resources = found.resources;
    return true;
}

namespace {

// What the arguments hold once checked, for the run to use.
struct CheckedArguments {
    host::Screen screen;
    host::LocalDate date;
    std::string offlineGeo;
    std::string prefsPath;
    std::vector<SettingOption> settings;
};

// Checked before anything runs, so that a bad argument never produces half a run; 0 or the exit status.
int checkArguments(RunOptions& opt, CheckedArguments& checked) {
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

}  // namespace

int runGame(RunOptions opt) {
    catchStopSignals();
    CheckedArguments checked;
    if (const int status = checkArguments(opt, checked); status != 0) return status;
    const host::Screen& screen = checked.screen;
    const host::LocalDate& date = checked.date;
    const std::string& offlineGeo = checked.offlineGeo;
    const std::string& prefsPath = checked.prefsPath;
    std::vector<SettingOption>& settings = checked.settings;

    // Declared before the world: both must outlive it (the trace sink, answers to its requests).
    EventLog events;
    OfflineGeoResponder responder;
    host::World world;
    host::ads::SimulatedAdsConfig ads;
    if (!opt.ads.empty()) {
        ads.fill = opt.ads == "failed"   ? host::ads::SimulatedAdsConfig::Failed
                   : opt.ads == "silent" ? host::ads::SimulatedAdsConfig::Silent
                                         : host::ads::SimulatedAdsConfig::Served;
    }
    installGameBackends(world, ads);
    registerAllComponents(world.types());
    world.scenes().setDirectory(opt.scenes);
    auto resources = std::make_unique<host::Resources>(opt.resources, world.log());
    for (SettingOption& s : settings) resources->overrideSetting(s.file, s.keyPath, s.json);
    world.setResources(std::move(resources));
    world.localization().setFolder(std::filesystem::path(opt.resources) / kLocaleFolder);
    {
        const std::string language = opt.language.empty()
                                         ? host::LanguageChoice::deviceTag([](const char* n) { return std::getenv(n); })
                                         : host::LanguageChoice::normalised(opt.language);
        world.localization().setDeviceLanguage(language);
        if (!opt.language.empty() && world.localization().tag() == "en" &&
            host::LanguageChoice::along(language, {}) != "en")
            std::cerr << "sceneplay: no catalogue speaks --language " << opt.language
                      << "; the player reads the located country's language, else English\n";
    }

    StateFileWriter states;
    states.setStopCheck([] { return stopSignal != 0; });
    for (const auto& [when, file] : opt.stateAt) {
        double at = 0.0;
        if (!host::parseWhole(when, at) || at < 0.0 || at > kMaxSeconds)
            return fail(kExitUsage, "--state-at: expected SECONDS FILE, got '" + when + "' for SECONDS");
        if (std::string error; !StateFileWriter::checkPath(file, error)) return fail(kExitFailure, error);
        states.at(at, file);
    }
    std::vector<PictureWriter::Timed> timedPictures;
    {
        std::string error;
        if (!PictureWriter::parse(opt.snapshotAt, timedPictures, error)) return fail(kExitUsage, error);
    }
    const bool timedDrawing = !timedPictures.empty();
    PictureWriter pictures(std::move(timedPictures));

    std::optional<ScriptedInput> script;
    if (!opt.input.empty()) {
        std::string text;
        std::string error;
        // "-" is standard input, for a script piped in; bounded as a file is.
        if (!host::BoundedFile::read(opt.input == "-" ? "/dev/stdin" : opt.input, ScriptedInput::kMaxBytes, text,
                                     error))
            return fail(kExitFailure, "the input script " + opt.input + " " + error);
        std::vector<ScriptedInput::Action> actions;
        if (!ScriptedInput::parse(text, world.types(), world.scenes(), actions, error))
            return fail(kExitFailure, opt.input + ": " + error);
        script.emplace(std::move(actions));
        if (!checkScriptPictures(*script, error)) return fail(kExitFailure, opt.input + ": " + error);
        for (const auto& a : script->actions()) {
            if (a.kind == ScriptedInput::Action::Kind::State && !StateFileWriter::checkPath(a.path, error))
                return fail(kExitFailure, opt.input + ": line " + std::to_string(a.line) + ": " + error);
        }
        script->setStateHandler([&states](const std::string& path) { states.atEndOfFrame(path); });
    }
    const bool draws = opt.window || timedDrawing ||
                       (script && std::any_of(script->actions().begin(), script->actions().end(), [](const auto& a) {
                            return a.kind == ScriptedInput::Action::Kind::Snapshot;
                        }));
    if (draws &&
        (screen.width > host::render::FrameRenderer::kMaxSide || screen.height > host::render::FrameRenderer::kMaxSide))
        return fail(kExitUsage, "--screen: pictures are at most " +
                                    std::to_string(host::render::FrameRenderer::kMaxSide) + " pixels a side, got '" +
                                    opt.screen + "'");

    if (!offlineGeo.empty()) {
        std::string error;
        if (!responder.start(offlineGeo, error)) return fail(kExitFailure, error);
        world.setFieldOverride("CountryDetection", "geoLocationUrl", responder.url());
    } else if (!opt.geoUrl.empty()) {
        world.setFieldOverride("CountryDetection", "geoLocationUrl", opt.geoUrl);
    }

    {
        std::string error;
        if (std::vector<std::unique_ptr<host::GameObject>> staged; !stageScene(world, opt.scene, staged, error))
            return fail(kExitFailure, error);
    }
    if (!opt.events.empty()) {
        std::string error;
        if (!events.open(opt.events, error)) return fail(kExitFailure, error);
    }

#ifndef GAME_HAVE_WINDOW
    if (opt.window)
        return fail(kExitUsage, "--window: this build has no window (it was built without SDL2 and Dear ImGui)");
#endif
    if (opt.realtime || opt.window) std::cout << std::unitbuf;
    world.log().addSink(std::make_shared<host::StreamLogSink>(std::cout));
    // A corrupt store is moved aside with a warning on the log, and the run goes on empty.
    world.setPreferences(std::make_unique<host::PreferencesStore>(
        std::make_unique<host::SqlitePreferencesBackend>(prefsPath), world.log()));
    if (!reportStoreLoad(world.prefs(), prefsPath, std::cerr)) return kExitFailure;

    if (!opt.screen.empty()) {
        world.screen() = screen;
        world.gui().setScreenSize({static_cast<float>(screen.width), static_cast<float>(screen.height)});
    }
    if (!opt.date.empty()) world.clock().setDate(date);
    if (!opt.deviceRegion.empty()) {
        world.setDeviceRegion(std::make_unique<host::FixedDeviceRegion>(opt.deviceRegion));
    } else {
        world.setDeviceRegion(std::make_unique<host::LocaleDeviceRegion>());
    }
    if (opt.dpi > 0.0f) world.input().setDpi(opt.dpi);
    // The window's state panel lists the events, with or without a file for them.
    if (!opt.events.empty() || opt.window) events.attach(world);

    DebugSettings debug = DebugSettings::load(world.resources(), world.log());
    if (const auto labels = DebugSettings::onOff(opt.developerLabels)) debug.developerLabels = *labels;
    pictures.showDeveloperLabels(debug.developerLabels);
    const auto backend = [&](host::render::Backend fallback) {
        if (opt.renderer == "gl") return host::render::Backend::Gl;
        if (opt.renderer == "cairo") return host::render::Backend::Cairo;
        return fallback;
    };
    pictures.useRenderer(backend(host::render::Backend::Cairo), opt.glSamples);

    if (!world.loadScene(opt.scene)) return fail(kExitFailure, world.lastSceneError());

    using host::FrameDriver;
    // A window plays until it is closed, unless a length is given.
    const long long frames = opt.window && !opt.timed ? -1
                             : opt.frames >= 0
                                 ? opt.frames
                                 : std::llround(opt.seconds / static_cast<double>(FrameDriver::kFrameSeconds));
    FrameDriver driver(world,
                       opt.realtime || opt.window ? FrameDriver::Pacing::Realtime : FrameDriver::Pacing::Deterministic);
#ifdef GAME_HAVE_WINDOW
    std::unique_ptr<WindowPlay> window;
    if (opt.window) {
        window = std::make_unique<WindowPlay>(world, backend(host::render::Backend::Gl), opt.glSamples);
        if (std::string error; !window->open(error)) return fail(kExitFailure, error);
        window->renderer().showDeveloperLabels(debug.developerLabels);
        pictures.takeFrom(&window->renderer());
        world.trace().setSink([&events, &window](const nlohmann::json& line) {
            events.write(line);
            window->noteEvent(line);
        });
    }
#endif
    bool failed = false;
    std::size_t sceneFailures = world.failedSceneLoads();
    while ((frames < 0 || driver.framesRun() < frames) && !world.app().quitRequested() && stopSignal == 0) {
#ifdef GAME_HAVE_WINDOW
        // Closing the window ends the run as a quit does.
        if (window && !window->beforeFrame()) break;
#endif
        const std::size_t skipped = script ? script->applyDue(world, std::cerr) : 0;
        if (skipped > 0 && opt.strict) {
            std::cerr << "sceneplay: --strict: a script action could not be applied; the run stops\n";
            failed = true;
            break;
        }
        states.beforeFrame(world);
        pictures.beforeFrame(world.time().timeAsDouble());
        driver.step();
#ifdef GAME_HAVE_WINDOW
        if (std::string error; window && !window->afterFrame(driver, error)) {
            std::cerr << "sceneplay: " << error << '\n';
            failed = true;
            break;
        }
#endif
        if (!states.afterFrame(world, std::cerr)) failed = true;
        if (world.failedSceneLoads() != sceneFailures) {
            // The game stays where it was, as it does on a device; here it is said outside the log too.
            sceneFailures = world.failedSceneLoads();
            fail(0, "a scene could not be loaded: " + world.lastSceneError());
            if (opt.strict) {
                std::cerr << "sceneplay: --strict: a scene could not be loaded; the run stops\n";
                failed = true;
                break;
            }
        }
        if (std::string error;
            !pictures.afterFrame(world, script ? script->takeSnapshots() : std::vector<std::string>{}, error)) {
            std::cerr << "sceneplay: " << error << '\n';
            failed = true;
            break;
        }
    }
    if (stopSignal != 0) {
        std::cerr << "sceneplay: " << (stopSignal == SIGINT ? "SIGINT" : "SIGTERM")
                  << ": the run ends as a quit does\n";
    }
    // Running out of time ends the application as a quit does: the store is saved.
#ifdef GAME_HAVE_WINDOW
    if (window) world.trace().setSink([&events](const nlohmann::json& line) { events.write(line); });
    window.reset();
#endif
    world.shutdown();
    std::cout.flush();
    const bool storeSaved = reportStoreSaves(world.prefs(), prefsPath, std::cerr);
    const bool eventsOk = events.close();
    std::cerr << host::escapeControlCharacters(runSummary(world, driver.framesRun(), prefsPath, opt.events)) << '\n';
    if (!eventsOk) return fail(kExitFailure, "writing the events file " + opt.events + " failed");
    for (const auto& missed : pictures.missed())
        return fail(kExitFailure, "the run ended before " + host::formatPlain(static_cast<float>(missed.at)) +
                                      " s: no picture " + missed.path);
    for (const auto& missed : states.missed())
        return fail(kExitFailure, "the run ended before " + host::formatPlain(static_cast<float>(missed.at)) +
                                      " s: no state file " + missed.path);
    return failed || !storeSaved ? kExitFailure : 0;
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
        if (listed.empty()) std::cout << host::escapeControlCharacters(scene) << ":\n";
        if (!printSceneTree(world, scene, std::cout, error)) return fail(kExitFailure, error);
    }
    return 0;
}
