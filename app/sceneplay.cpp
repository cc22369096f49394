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

#include "app/EventLog.h"
#include "app/GameComponents.h"
#include "app/OfflineGeoResponder.h"
#include "app/ScriptedInput.h"
#include "app/Snapshots.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/core/FrameDriver.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/log/Format.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"
#include "platform/resources/Resources.h"

namespace {

constexpr int kExitFailure = 1;  // bad files or scenes
constexpr int kExitUsage = 2;    // bad arguments
constexpr const char* kGameFolder = "gdpr_game";

int fail(int status, const std::string& message) {
    std::cerr << "sceneplay: " << message << '\n';
    return status;
}

/// $XDG_DATA_HOME (when absolute) or ~/.local/share, then the game's folder.
std::optional<std::string> defaultPrefsPath() {
    namespace fs = std::filesystem;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / kGameFolder / "prefs.db").string();
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return (fs::path(home) / ".local" / "share" / kGameFolder / "prefs.db").string();
    return std::nullopt;
}

/// The store is one file: a folder at its path would be taken for a damaged store and moved aside.
std::string prefsFolderError(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return {};
    return "the preferences store " + path + " is a folder, not a file (give --prefs FILE)";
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

bool isCountryCode(const std::string& cc) {
    return cc.size() == 2 && cc[0] >= 'A' && cc[0] <= 'Z' && cc[1] >= 'A' && cc[1] <= 'Z';
}

/// Builds the scene without touching the world's running scene, to refuse a bad one up front.
bool checkScene(host::World& world, const std::string& name, std::string& error) {
    auto found = world.scenes().find(name, error);
    if (!found) return false;
    std::vector<std::unique_ptr<host::GameObject>> staged;
    return host::SceneBuilder::build(world, found->description, found->source, staged, error);
}

/// Warnings of the store go to standard error in the prefs command: standard output carries
/// only the values asked for.
class StderrLogSink final : public host::LogSink {
public:
    void write(host::LogLevel, std::string_view text) override { std::cerr << "sceneplay: " << text << '\n'; }
};

std::string valueText(const host::PreferencesBackend::Value& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    return nlohmann::json(std::get<std::string>(v)).dump();
}

struct PrefsCommand {
    std::string key;
    std::string value;
    bool list = false;
    bool get = false;
    bool set = false;
};

int runPrefs(const std::string& path, const PrefsCommand& cmd) {
    host::Log log;
    log.addSink(std::make_shared<StderrLogSink>());
    host::PreferencesStore store(std::make_unique<host::SqlitePreferencesBackend>(path), log);
    if (cmd.list) {
        for (const auto& [key, value] : store.values()) std::cout << key << ' ' << valueText(value) << '\n';
        return 0;
    }
    if (cmd.get) {
        auto it = store.values().find(cmd.key);
        if (it == store.values().end()) return fail(kExitFailure, "no key '" + cmd.key + "' in " + path);
        std::cout << valueText(it->second) << '\n';
        return 0;
    }
    // An integer is stored as one; "..." or anything else as a string.
    int number = 0;
    const std::string& v = cmd.value;
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        store.setString(cmd.key, v.substr(1, v.size() - 2));
    } else if (host::parseWhole(v, number)) {
        store.setInt(cmd.key, number);
    } else {
        store.setString(cmd.key, v);
    }
    if (!store.save()) return fail(kExitFailure, "cannot save " + path);
    return 0;
}

struct RunOptions {
    std::string scene = "Startup";
    double seconds = 10.0;
    long long frames = -1;
    bool realtime = false;
    std::string prefs;
    std::string geoUrl;
    std::string offlineGeo;
    float dpi = 0.0f;
    std::string screen;
    std::string date;
    std::string ads;
    std::string input;
    std::string events;
    std::string resources = GAME_RESOURCE_DIR;
    std::string scenes = GAME_SCENE_DIR;
    std::vector<std::pair<std::string, std::string>> snapshotAt;
};

int runGame(const RunOptions& opt) {
    // Checked before anything runs, so that a bad argument never produces half a run.
    host::Screen screen;
    if (!opt.screen.empty() && !parseScreen(opt.screen, screen))
        return fail(kExitUsage, "--screen: expected WIDTHxHEIGHT in pixels, e.g. 1280x720, got '" + opt.screen + "'");
    host::LocalDate date;
    if (!opt.date.empty() && !parseDate(opt.date, date))
        return fail(kExitUsage, "--date: expected a date YYYY-MM-DD, got '" + opt.date + "'");
    if (!opt.offlineGeo.empty() && !isCountryCode(opt.offlineGeo))
        return fail(kExitUsage, "--offline-geo: expected a two-letter upper-case country code, got '" + opt.offlineGeo + "'");
    if (!opt.geoUrl.empty() && opt.geoUrl.rfind("http://", 0) != 0 && opt.geoUrl.rfind("https://", 0) != 0)
        return fail(kExitUsage, "--geo-url: expected an http:// or https:// address, got '" + opt.geoUrl + "'");
    std::string prefsPath = opt.prefs;
    if (prefsPath.empty()) {
        auto path = defaultPrefsPath();
        if (!path) return fail(kExitUsage, "no data folder (neither XDG_DATA_HOME nor HOME is set): give --prefs FILE");
        prefsPath = *path;
    }
    if (const std::string error = prefsFolderError(prefsPath); !error.empty()) return fail(kExitUsage, error);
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

    std::optional<ScriptedInput> script;
    if (!opt.input.empty()) {
        std::ifstream in(opt.input, std::ios::binary);
        if (!in) return fail(kExitFailure, "cannot read the input script " + opt.input);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<ScriptedInput::Action> actions;
        std::string error;
        if (!ScriptedInput::parse(text.str(), world.types(), world.scenes(), actions, error))
            return fail(kExitFailure, opt.input + ": " + error);
        script.emplace(std::move(actions));
    }
    std::vector<Snapshots::Timed> timedPictures;
    {
        std::string error;
        if (!Snapshots::parse(opt.snapshotAt, timedPictures, error)) return fail(kExitUsage, error);
        if (script && !checkScriptPictures(*script, error)) return fail(kExitFailure, opt.input + ": " + error);
    }
    Snapshots pictures(std::move(timedPictures));

    if (!opt.offlineGeo.empty()) {
        std::string error;
        if (!responder.start(opt.offlineGeo, error)) return fail(kExitFailure, error);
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

    if (!opt.screen.empty()) {
        world.screen() = screen;
        world.gui().setScreenSize({static_cast<float>(screen.width), static_cast<float>(screen.height)});
    }
    if (!opt.date.empty()) world.clock().setDate(date);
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
    while (driver.framesRun() < frames && !world.app().quitRequested()) {
        if (script) script->applyDue(world, std::cerr);
        pictures.beforeFrame(world.time().timeAsDouble());
        driver.step();
        std::string error;
        if (!pictures.afterFrame(world, script ? script->takeSnapshots() : std::vector<std::string>{}, error))
            return fail(kExitFailure, error);
    }
    // Running out of time ends the application as a quit does: the store is saved.
    world.shutdown();
    std::cout.flush();
    if (!events.close()) return fail(kExitFailure, "writing the events file " + opt.events + " failed");
    for (const auto& missed : pictures.missed())
        return fail(kExitFailure, "the run ended before " + host::formatPlain(static_cast<float>(missed.at)) +
                                      " s: no picture " + missed.path);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays the game headless from SCENE (default \"Startup\") at 60 frames per second of game time; "
                 "the debug log goes to standard output, one line each."};
    RunOptions opt;
    app.add_option("SCENE", opt.scene, "Scene to start from")->capture_default_str();
    auto* seconds = app.add_option("--seconds", opt.seconds, "How long to run: S x 60 frames of 1/60 s")
                        ->check(numberIn(0.0, true, kMaxSeconds, "a number of seconds from 0 to 1000000"))
                        ->capture_default_str();
    app.add_option("--frames", opt.frames, "How many frames to run, instead")->check(frameCount())->excludes(seconds);
    app.add_flag("--realtime", opt.realtime, "Pace frames by the wall clock");
    app.add_option("--prefs", opt.prefs, "Preferences store (SQLite file); default in the user's data folder");
    auto* geoUrl = app.add_option("--geo-url", opt.geoUrl, "IP-geolocation endpoint (plain HTTP)");
    app.add_option("--offline-geo", opt.offlineGeo, "Answer geolocation on loopback with this country code")->excludes(geoUrl);
    app.add_option("--dpi", opt.dpi, "Screen density in dots per inch")->check(numberIn(0.0, false, kMaxDpi, "a density above 0 and at most 10000 dots per inch"));
    app.add_option("--screen", opt.screen, "Screen size WIDTHxHEIGHT in pixels");
    app.add_option("--date", opt.date, "The device's date YYYY-MM-DD");
    app.add_option("--ads", opt.ads, "The simulated ad network's fill")->check(CLI::IsMember({"served", "failed", "silent"}));
    app.add_option("--input", opt.input, "Scripted input file");
    app.add_option("--events", opt.events, "Write every effect outside the log here, one JSON object a line");
    app.add_option("--resources", opt.resources, "Resource folder")->capture_default_str();
    app.add_option("--scenes", opt.scenes, "Scene folder")->capture_default_str();
    app.add_option("--snapshot-at", opt.snapshotAt, "Save the picture of the frame at SECONDS as FILE.png (repeatable)")
        ->type_name("SECONDS FILE")
        ->allow_extra_args(false);

    PrefsCommand prefsCmd;
    auto* prefs = app.add_subcommand("prefs", "Inspect and edit the preferences store");
    prefs->add_option("--prefs", opt.prefs, "Preferences store (SQLite file)");
    prefs->require_subcommand(1);
    prefs->add_subcommand("list", "Every key with its value")->callback([&] { prefsCmd.list = true; });
    auto* get = prefs->add_subcommand("get", "The value of KEY");
    get->add_option("KEY", prefsCmd.key)->required();
    get->callback([&] { prefsCmd.get = true; });
    auto* set = prefs->add_subcommand("set", "Store VALUE under KEY: an integer, else a string");
    set->add_option("KEY", prefsCmd.key)->required();
    set->add_option("VALUE", prefsCmd.value)->required();
    set->callback([&] { prefsCmd.set = true; });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : kExitUsage;
    }

    try {
        if (prefs->parsed()) {
            std::string path = opt.prefs;
            if (path.empty()) {
                auto found = defaultPrefsPath();
                if (!found) return fail(kExitUsage, "no data folder (neither XDG_DATA_HOME nor HOME is set): give --prefs FILE");
                path = *found;
            }
            if (const std::string error = prefsFolderError(path); !error.empty()) return fail(kExitUsage, error);
            return runPrefs(path, prefsCmd);
        }
        return runGame(opt);
    } catch (const std::exception& e) {
        return fail(kExitFailure, e.what());
    }
}
