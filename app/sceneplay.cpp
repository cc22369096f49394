// sceneplay: runs the game headless from a scene, with scripted input, and writes the debug log
// to standard output, one line per log line and nothing else.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/ConsentCommand.h"
#include "app/DataPaths.h"
#include "app/EventLog.h"
#include "app/GameComponents.h"
#include "app/GeoCheckCommand.h"
#include "app/Inspect.h"
#include "app/RunSummary.h"
#include "app/OfflineGeoResponder.h"
#include "app/PrefsCommand.h"
#include "app/ScriptedInput.h"
#include "app/StateWriter.h"
#include "platform/core/NearestNames.h"
#include "app/Snapshots.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/FrameDriver.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/log/Format.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"
#include "platform/resources/Resources.h"
#include "platform/text/Utf8.h"

namespace {

constexpr int kExitFailure = 1;  // bad files or scenes
constexpr int kExitUsage = 2;    // bad arguments

int fail(int status, const std::string& message) {
    std::cerr << "sceneplay: " << host::escapeControlCharacters(message) << '\n';
    return status;
}

bool parseScreen(const std::string& text, host::Screen& out) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!host::parseWhole(std::string_view(text).substr(0, x), w) || !host::parseWhole(std::string_view(text).substr(x + 1), h)) return false;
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
    if (!host::parseWhole(s.substr(0, 4), y) || !host::parseWhole(s.substr(5, 2), m) || !host::parseWhole(s.substr(8, 2), d)) return false;
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int days = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > days) return false;
    out = host::LocalDate{y, m, d};
    return true;
}

// Longer runs are not what the fixed 1/60 s step of a float game clock is good for.
constexpr double kMaxSeconds = 1e6;
constexpr long long kMaxFrames = 60'000'000;
constexpr double kMaxDpi = 10000.0;

/// A finite decimal number in (low, high], or [low, high] when `lowIncluded`.
CLI::Validator numberIn(double low, bool lowIncluded, double high, const std::string& what) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0.0;
            const bool ok = host::parseWhole(text, v) && (v > low || (lowIncluded && v == low)) && v <= high;
            return ok ? std::string() : "expected " + what + ", got '" + text + "'";
        },
        what);
}

CLI::Validator frameCount() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            long long v = 0;
            const bool ok = host::parseWhole(text, v) && v >= 0 && v <= kMaxFrames;
            return ok ? std::string() : "expected a whole number of frames from 0 to " + std::to_string(kMaxFrames) + ", got '" + text + "'";
        },
        "FRAMES");
}

std::string upperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

/// The value of a field of a class as a fresh component holds it, for --help.
std::string fieldDefault(const host::TypeRegistry& types, const std::string& cls, const std::string& field) {
    const host::TypeInfo* type = types.find(cls);
    const host::FieldInfo* info = type != nullptr ? type->field(field) : nullptr;
    if (info == nullptr || !info->get) return {};
    const auto fresh = type->create();
    nlohmann::json value;
    info->get(*fresh, host::SaveContext{types, nullptr}, value);
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool isCountryCode(const std::string& cc) {
    return cc.size() == 2 && cc[0] >= 'A' && cc[0] <= 'Z' && cc[1] >= 'A' && cc[1] <= 'Z';
}

/// Builds the scene without touching the world's running scene, to refuse a bad one up front.
bool checkScene(host::World& world, const std::string& name, std::string& error) {
    nlohmann::json description;
    std::string source;
    if (!world.scenes().find(name, description, source, error)) {
        error += "; the scenes are " + host::joinAlternatives(world.scenes().names(), " and ");
        return false;
    }
    std::vector<std::unique_ptr<host::GameObject>> staged;
    return host::SceneBuilder::build(world, description, source, staged, error);
}

struct RunOptions {
    std::string scene = "Startup";
    double seconds = 10.0;
    long long frames = -1;
    bool realtime = false;
    std::string prefs;
    std::string geoUrl;
    std::string offlineGeo;
    std::string deviceRegion;
    float dpi = 0.0f;
    std::string screen;
    std::string date;
    std::string ads;
    std::string input;
    std::string events;
    std::string resources;  // empty: found by findDataPaths
    std::string scenes;
    std::vector<std::string> stateAt;  // SECONDS FILE pairs
    bool strict = false;
    std::vector<std::pair<std::string, std::string>> snapshotAt;
};

/// Fills the scene and resource folders that no option named; false with the places looked in.
bool resolveDataPaths(RunOptions& opt, std::string& error) {
    if (!opt.scenes.empty() && !opt.resources.empty()) return true;
    const DataPaths found = findDataPaths();
    if (found.scenes.empty()) {
        error = "cannot find the game's data (scenes and resources); looked in:";
        for (const std::string& t : found.tried) error += "\n  " + t;
        error += "\ngive --scenes DIR and --resources DIR";
        return false;
    }
    if (opt.scenes.empty()) opt.scenes = found.scenes;
    if (opt.resources.empty()) opt.resources = found.resources;
    return true;
}

int runGame(RunOptions opt) {
    // Checked before anything runs, so that a bad argument never produces half a run.
    host::Screen screen;
    if (!opt.screen.empty() && !parseScreen(opt.screen, screen))
        return fail(kExitUsage, "--screen: expected WIDTHxHEIGHT in pixels, e.g. 1280x720, got '" + opt.screen + "'");
    host::LocalDate date;
    if (!opt.date.empty() && !parseDate(opt.date, date))
        return fail(kExitUsage, "--date: expected a date YYYY-MM-DD, got '" + opt.date + "'");
    const std::string offlineGeo = upperCase(opt.offlineGeo);
    if (!offlineGeo.empty() && !isCountryCode(offlineGeo))
        return fail(kExitUsage, "--offline-geo: expected a two-letter upper-case country code, got '" + opt.offlineGeo + "'");
    if (!opt.deviceRegion.empty() && !isCountryCode(opt.deviceRegion))
        return fail(kExitUsage, "--device-region: expected a two-letter upper-case country code, got '" + opt.deviceRegion + "'");
    if (!opt.geoUrl.empty() && opt.geoUrl.rfind("http://", 0) != 0 && opt.geoUrl.rfind("https://", 0) != 0)
        return fail(kExitUsage, "--geo-url: expected an http:// or https:// address, got '" + opt.geoUrl + "'");
    std::string prefsError;
    const auto resolvedPrefs = resolvePrefsPath(opt.prefs, prefsError);
    if (!resolvedPrefs) return fail(kExitUsage, prefsError);
    const std::string& prefsPath = *resolvedPrefs;
    if (std::string error; !resolveDataPaths(opt, error)) return fail(kExitFailure, error);
    std::error_code ec;
    if (!std::filesystem::is_directory(opt.scenes, ec)) return fail(kExitFailure, "no scene folder " + opt.scenes);
    if (!std::filesystem::is_directory(opt.resources, ec)) return fail(kExitFailure, "no resource folder " + opt.resources);

    // Declared before the world: both must outlive it (the trace sink, answers to its requests).
    EventLog events;
    OfflineGeoResponder responder;
    host::World world;
    registerAllComponents(world.types());
    world.scenes().setDirectory(opt.scenes);
    world.setResources(std::make_unique<host::Resources>(opt.resources, world.log()));

    StateWriter states;
    for (std::size_t i = 0; i + 1 < opt.stateAt.size(); i += 2) {
        double at = 0.0;
        if (!host::parseWhole(opt.stateAt[i], at) || at < 0.0 || at > kMaxSeconds)
            return fail(kExitUsage, "--state-at: expected SECONDS FILE, got '" + opt.stateAt[i] + "' for SECONDS");
        const std::filesystem::path folder = std::filesystem::absolute(opt.stateAt[i + 1], ec).parent_path();
        if (!std::filesystem::is_directory(folder, ec))
            return fail(kExitFailure, "cannot write the state file " + opt.stateAt[i + 1] + ": no folder " + folder.string());
        states.at(at, opt.stateAt[i + 1]);
    }
    std::vector<Snapshots::Timed> timedPictures;
    {
        std::string error;
        if (!Snapshots::parse(opt.snapshotAt, timedPictures, error)) return fail(kExitUsage, error);
    }
    Snapshots pictures(std::move(timedPictures));

    std::optional<ScriptedInput> script;
    if (!opt.input.empty()) {
        std::string text;
        std::string error;
        // "-" is standard input, for a script piped in; bounded as a file is.
        if (!host::BoundedFile::read(opt.input == "-" ? "/dev/stdin" : opt.input, ScriptedInput::kMaxBytes, text, error))
            return fail(kExitFailure, "the input script " + opt.input + " " + error);
        std::vector<ScriptedInput::Action> actions;
        if (!ScriptedInput::parse(text, world.types(), world.scenes(), actions, error))
            return fail(kExitFailure, opt.input + ": " + error);
        script.emplace(std::move(actions));
        if (!checkScriptPictures(*script, error)) return fail(kExitFailure, opt.input + ": " + error);
        script->setStateHandler([&states](const std::string& path) { states.atEndOfFrame(path); });
    }

    if (!offlineGeo.empty()) {
        std::string error;
        if (!responder.start(offlineGeo, error)) return fail(kExitFailure, error);
        world.setFieldOverride("CountryDetection", "geoLocationUrl", responder.url());
    } else if (!opt.geoUrl.empty()) {
        world.setFieldOverride("CountryDetection", "geoLocationUrl", opt.geoUrl);
    }

    {
        std::string error;
        if (!checkScene(world, opt.scene, error)) return fail(kExitFailure, error);
    }
    if (!opt.events.empty()) {
        std::string error;
        if (!events.open(opt.events, error)) return fail(kExitFailure, error);
    }

    if (opt.realtime) std::cout << std::unitbuf;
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
    if (auto* sdk = dynamic_cast<host::ads::SimulatedAdsSdk*>(&world.ads()); sdk != nullptr && !opt.ads.empty()) {
        host::ads::SimulatedAdsConfig config = sdk->config();
        config.fill = opt.ads == "failed" ? host::ads::SimulatedAdsConfig::Failed
                      : opt.ads == "silent" ? host::ads::SimulatedAdsConfig::Silent
                                            : host::ads::SimulatedAdsConfig::Served;
        sdk->setConfig(config);
    }
    if (!opt.events.empty()) events.attach(world);

    if (!world.loadScene(opt.scene)) return fail(kExitFailure, world.lastSceneError());

    using host::FrameDriver;
    const long long frames =
        opt.frames >= 0 ? opt.frames : std::llround(opt.seconds / static_cast<double>(FrameDriver::kFrameSeconds));
    FrameDriver driver(world, opt.realtime ? FrameDriver::Pacing::Realtime : FrameDriver::Pacing::Deterministic);
    bool failed = false;
    while (driver.framesRun() < frames && !world.app().quitRequested()) {
        const std::size_t skipped = script ? script->applyDue(world, std::cerr) : 0;
        if (skipped > 0 && opt.strict) {
            std::cerr << "sceneplay: --strict: a script action could not be applied; the run stops\n";
            failed = true;
            break;
        }
        states.beforeFrame(world);
        pictures.beforeFrame(world.time().timeAsDouble());
        driver.step();
        if (!states.afterFrame(world, std::cerr)) failed = true;
        if (std::string error; !pictures.afterFrame(world, script ? script->takeSnapshots() : std::vector<std::string>{}, error)) {
            std::cerr << "sceneplay: " << error << '\n';
            failed = true;
            break;
        }
    }
    // Running out of time ends the application as a quit does: the store is saved.
    world.shutdown();
    std::cout.flush();
    const bool storeSaved = reportStoreSaves(world.prefs(), prefsPath, std::cerr);
    const bool eventsOk = events.close();
    std::cerr << runSummary(world, driver.framesRun(), prefsPath, opt.events) << '\n';
    if (!eventsOk) return fail(kExitFailure, "writing the events file " + opt.events + " failed");
    for (const auto& missed : pictures.missed())
        return fail(kExitFailure, "the run ended before " + host::formatPlain(static_cast<float>(missed.at)) +
                                      " s: no picture " + missed.path);
    return failed || !storeSaved ? kExitFailure : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays the game headless from SCENE (default \"Startup\") at 60 frames per second of game time; "
                 "the debug log goes to standard output, one line each."};
    RunOptions opt;
    app.set_version_flag("--version", std::string("sceneplay ") + GAME_VERSION);
    host::TypeRegistry defaults;
    registerAllComponents(defaults);
    const host::Screen defaultScreen;
    const host::LocalDate defaultDate;
    char dateText[16];
    std::snprintf(dateText, sizeof dateText, "%04d-%02d-%02d", defaultDate.year, defaultDate.month, defaultDate.day);
    app.add_option("SCENE", opt.scene, "Scene to start from")->capture_default_str();
    auto* seconds = app.add_option("--seconds", opt.seconds, "How long to run: S x 60 frames of 1/60 s")
                        ->check(numberIn(0.0, true, kMaxSeconds, "a number of seconds from 0 to 1000000"))
                        ->capture_default_str();
    app.add_option("--frames", opt.frames, "How many frames to run, instead")->check(frameCount())->excludes(seconds);
    app.add_flag("--realtime", opt.realtime, "Pace frames by the wall clock");
    app.add_option("--prefs", opt.prefs, "Preferences store (SQLite file); default in the user's data folder")->type_name("FILE");
    auto* geoUrl = app.add_option("--geo-url", opt.geoUrl, "IP-geolocation endpoint (plain HTTP)")
                       ->type_name("URL")
                       ->default_str(fieldDefault(defaults, "CountryDetection", "geoLocationUrl"));
    app.add_option("--offline-geo", opt.offlineGeo, "Answer geolocation on loopback with this country code (e.g. DE)")
        ->type_name("CC")
        ->excludes(geoUrl);
    app.add_option("--device-region", opt.deviceRegion, "The device's own region, instead of the locale's")->type_name("CC");
    app.add_option("--dpi", opt.dpi, "Screen density in dots per inch")
        ->check(numberIn(0.0, false, kMaxDpi, "a density above 0 and at most 10000 dots per inch"))
        ->type_name("N")
        ->default_str("96");
    app.add_option("--screen", opt.screen, "Screen size WIDTHxHEIGHT in pixels")
        ->type_name("WxH")
        ->default_str(std::to_string(defaultScreen.width) + "x" + std::to_string(defaultScreen.height));
    app.add_option("--date", opt.date, "The device's date YYYY-MM-DD")->type_name("DATE")->default_str(dateText);
    app.add_option("--ads", opt.ads, "The simulated ad network's fill")
        ->check(CLI::IsMember({"served", "failed", "silent"}))
        ->default_str("served");
    app.add_option("--input", opt.input, "Scripted input file (- for standard input)")->type_name("FILE");
    app.add_option("--events", opt.events, "Write every effect outside the log and every log line here, one JSON object a line")
        ->type_name("FILE");
    app.add_option("--state-at", opt.stateAt, "Write a state snapshot at the end of the frame at SECONDS (repeatable)")
        ->type_name("SECONDS FILE")
        ->type_size(2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--strict", opt.strict, "A script action that cannot be applied ends the run with status 1");
    app.add_option("--resources", opt.resources, "Resource folder (default: the game's data beside the program, else in XDG_DATA_DIRS)")
        ->type_name("DIR");
    app.add_option("--scenes", opt.scenes, "Scene folder (default: found as the resources are)")->type_name("DIR");
    app.add_option("--snapshot-at", opt.snapshotAt, "Save the picture of the frame at SECONDS as FILE.png (repeatable)")
        ->type_name("SECONDS FILE")
        ->allow_extra_args(false);

    std::string inspected;
    auto* tree = app.add_subcommand("tree", "Print the object paths of SCENE (default: every scene) with their classes");
    tree->add_option("SCENE", inspected, "Scene to print");
    auto* classes = app.add_subcommand("classes", "Print the registered classes with their fields and operations");
    classes->add_option("CLASS", inspected, "Class to print");

    PrefsCommand prefsCmd(app, opt.prefs);

    // Text that is not UTF-8 would reach the store, the log and the events file: refused here.
    for (int i = 1; i < argc; ++i) {
        if (const std::string bad = host::utf8::invalidReason(argv[i]); !bad.empty())
            return fail(kExitUsage, "argument " + std::to_string(i) + " '" + host::utf8::escapedForMessage(argv[i]) + "' is " + bad);
    }
    GeoCheckCommand geoCheck;
    auto* geoCheckCmd = geoCheck.add(app);

    ConsentCommand consent;
    consent.add(app, opt.prefs);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : kExitUsage;
    }

    try {
        if (geoCheckCmd->parsed()) return geoCheck.run(std::cout, std::cerr);
        if (prefsCmd.chosen()) {
            std::string error;
            const auto path = resolvePrefsPath(opt.prefs, error);
            if (!path) return fail(kExitUsage, error);
            return prefsCmd.run(*path);
        }
        if (consent.parsed()) {
            std::string error;
            const auto path = resolvePrefsPath(opt.prefs, error);
            if (!path) return fail(kExitUsage, error);
            return consent.run(*path, std::cout, std::cerr);
        }
        if (tree->parsed() || classes->parsed()) {
            std::string error;
            if (!resolveDataPaths(opt, error)) return fail(kExitFailure, error);
            host::World world;
            registerAllComponents(world.types());
            world.scenes().setDirectory(opt.scenes);
            world.setResources(std::make_unique<host::Resources>(opt.resources, world.log()));
            if (classes->parsed()) {
                if (!printClasses(world.types(), inspected, std::cout, error)) return fail(kExitFailure, error);
                return 0;
            }
            const std::vector<std::string> scenes = inspected.empty() ? world.scenes().names() : std::vector<std::string>{inspected};
            for (const std::string& scene : scenes) {
                if (inspected.empty()) std::cout << scene << ":\n";
                if (!printSceneTree(world, scene, std::cout, error)) return fail(kExitFailure, error);
            }
            return 0;
        }
        return runGame(opt);
    } catch (const std::exception& e) {
        return fail(kExitFailure, e.what());
    }
}
