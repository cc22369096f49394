// sceneplay: runs the game from a scene, headless or in a window, with scripted input, and
// writes the debug log to standard output, one line per log line and nothing else.

#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/ConsentCommand.h"
#include "app/GameRun.h"
#include "app/GeoCheckCommand.h"
#include "app/PrefsCommand.h"
#include "app/RenderSettings.h"
#include "app/UsageHint.h"
#include "platform/core/Device.h"
#include "platform/log/Log.h"
#include "platform/text/Numbers.h"
#include "platform/text/Utf8.h"

namespace {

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

/// Refuses an empty value: "--offline-geo ''" must not quietly mean "not given".
CLI::Validator nonEmpty() {
    return CLI::Validator([](std::string& text) { return text.empty() ? std::string("expected a value, got ''") : ""; },
                          "");
}

CLI::Validator frameCount() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            long long v = 0;
            const bool ok = host::parseWhole(text, v) && v >= 0 && v <= kMaxFrames;
            return ok ? std::string()
                      : "expected a whole number of frames from 0 to " + std::to_string(kMaxFrames) + ", got '" + text +
                            "'";
        },
        "FRAMES");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Plays the game headless (or in a window, --window) from SCENE (default \"Startup\") at 60 frames per "
        "second of game time; the debug log goes to standard output, one line each."};
    RunOptions opt;
    // The library's own messages read as the program's others do, with the nearest known name for
    // an unknown one. Set first: subcommands take it over when they are added.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    app.failure_message([&args](const CLI::App* self, const CLI::Error& e) {
        const CLI::App* top = self;
        while (top->get_parent() != nullptr) top = top->get_parent();
        // Some errors carry the command's name as theirs: told apart by type.
        const bool unknown = dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr ||
                             dynamic_cast<const CLI::RequiredError*>(&e) != nullptr;
        std::string text = unknown ? unknownWord(*top, args) : "";
        if (text.empty()) text = e.what();
        return "sceneplay: " + host::escapeControlCharacters(text) +
               "\nsceneplay: run with --help for more information\n";
    });
    app.set_version_flag("--version", std::string("sceneplay ") + GAME_VERSION);
    const host::Screen defaultScreen;
    app.add_option("SCENE", opt.scene, "Scene to start from")->capture_default_str();
    auto* seconds = app.add_option("--seconds", opt.seconds, "How long to run: S x 60 frames of 1/60 s")
                        ->check(numberIn(0.0, true, kMaxSeconds, "a number of seconds from 0 to 1000000"))
                        ->capture_default_str();
    app.add_option("--frames", opt.frames, "How many frames to run, instead")->check(frameCount())->excludes(seconds);
    app.add_flag("--realtime", opt.realtime, "Pace frames by the wall clock");
    app.add_flag("--window", opt.window,
                 "Play in a window in real time (until it is closed, unless --seconds or --frames is given); F1 shows "
                 "the state panel");
    app.add_option("--prefs", opt.prefs, "Preferences store (SQLite file); default in the user's data folder")
        ->check(nonEmpty())
        ->type_name("FILE");
    auto* geoUrl = app.add_option("--geo-url", opt.geoUrl, "IP-geolocation endpoint (plain HTTP)")
                       ->check(nonEmpty())
                       ->type_name("URL")
                       ->default_str(fieldDefault("CountryDetection", "geoLocationUrl"));
    app.add_option("--offline-geo", opt.offlineGeo, "Answer geolocation on loopback with this country code (e.g. DE)")
        ->check(nonEmpty())
        ->type_name("CC")
        ->excludes(geoUrl);
    app.add_option("--device-region", opt.deviceRegion, "The device's own region, instead of the locale's")
        ->check(nonEmpty())
        ->type_name("CC");
    app.add_option("--language", opt.language,
                   "The player's language, a tag such as de or pt-BR (default: the locale's, else the located "
                   "country's, else English)")
        ->check(nonEmpty())
        ->type_name("TAG");
    app.add_option("--dpi", opt.dpi, "Screen density in dots per inch")
        ->check(numberIn(0.0, false, kMaxDpi, "a density above 0 and at most 10000 dots per inch"))
        ->type_name("N")
        ->default_str("96");
    app.add_option("--screen", opt.screen, "Screen size WIDTHxHEIGHT in pixels")
        ->check(nonEmpty())
        ->type_name("WxH")
        ->default_str(std::to_string(defaultScreen.width) + "x" + std::to_string(defaultScreen.height));
    app.add_option("--date", opt.date, "The device's date YYYY-MM-DD (default: today, from the system clock)")
        ->check(nonEmpty())
        ->type_name("DATE");
    app.add_option("--ads", opt.ads, "The simulated ad network's fill")
        ->check(CLI::IsMember({"served", "failed", "silent"}))
        ->default_str("served");
    app.add_option("--developer-labels", opt.developerLabels,
                   "Draw the developer labels (the consent panel's stored values) for this run; default: "
                   "settings/debug.json in the resources")
        ->check(CLI::IsMember({"on", "off"}))
        ->type_name("on|off");
    app.add_option("--renderer", opt.renderer,
                   "What draws the pictures and the window: cairo (the reference) or gl (OpenGL ES 3, no display "
                   "needed); default: gl in a window, cairo for pictures")
        ->check(CLI::IsMember({"cairo", "gl"}))
        ->type_name("cairo|gl");
    app.add_option("--gl-samples", opt.glSamples,
                   "Samples per pixel for smooth edges with the gl renderer (0: none; 4 on a real GPU) for this "
                   "run; default: glSamples in settings/render.json in the resources (0)")
        ->check(CLI::Range(0, RenderSettings::kMaxSamples))
        ->type_name("N");
    app.add_option("--input", opt.input, "Scripted input file (- for standard input)")
        ->check(nonEmpty())
        ->type_name("FILE");
    app.add_option("--events", opt.events,
                   "Write every effect outside the log and every log line here, one JSON object a line")
        ->check(nonEmpty())
        ->type_name("FILE");
    // Exactly two values each time, so that neither a scene after them nor a third value is taken.
    app.add_option("--state-at", opt.stateAt, "Write a state snapshot at the end of the frame at SECONDS (repeatable)")
        ->type_name("SECONDS FILE")
        ->allow_extra_args(false);
    app.add_flag(
        "--strict", opt.strict,
        "A script action that cannot be applied, or a scene that cannot be loaded, ends the run with status 1");
    app.add_option("--resources", opt.resources,
                   "Resource folder (default: the game's data beside the program, else in XDG_DATA_DIRS)")
        ->check(nonEmpty())
        ->type_name("DIR");
    app.add_option("--scenes", opt.scenes, "Scene folder (default: found as the resources are)")
        ->check(nonEmpty())
        ->type_name("DIR");
    app.add_option("--snapshot-at", opt.snapshotAt, "Save the picture of the frame at SECONDS as FILE.png (repeatable)")
        ->type_name("SECONDS FILE")
        ->allow_extra_args(false);
    app.add_option("--setting", opt.settings,
                   "One value of a settings file under the resources' settings/ for this run, e.g. "
                   "consent.style=by-the-book (repeatable)")
        ->type_name("FILE.KEY=VALUE")
        ->allow_extra_args(false);

    std::string listed;
    auto* tree =
        app.add_subcommand("tree", "Print the object paths of SCENE (default: every scene) with their classes");
    tree->add_option("SCENE", listed, "Scene to print")->check(nonEmpty());
    auto* classes = app.add_subcommand("classes", "Print the registered classes with their fields and operations");
    classes->add_option("CLASS", listed, "Class to print")->check(nonEmpty());

    PrefsCommand prefsCmd(app, opt.prefs);

    // Text that is not UTF-8 would reach the store, the log and the events file: refused here.
    for (int i = 1; i < argc; ++i) {
        if (const std::string bad = host::utf8::invalidReason(argv[i]); !bad.empty())
            return fail(kExitUsage, "argument " + std::to_string(i) + " '" + host::utf8::escapedForMessage(argv[i]) +
                                        "' is " + bad);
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

    opt.timed = seconds->count() > 0 || app.get_option("--frames")->count() > 0;
    try {
        if (geoCheckCmd->parsed()) return geoCheck.run(std::cout, std::cerr);
        if (prefsCmd.chosen()) {
            std::string error;
            int status = 0;
            const auto path =
                resolvePrefsPath(opt.prefs, prefsCmd.readsOnly() ? StoreUse::Read : StoreUse::Write, error, status);
            if (!path) return fail(status, error);
            return prefsCmd.run(*path);
        }
        if (consent.parsed()) {
            std::string error;
            int status = 0;
            const auto path = resolvePrefsPath(opt.prefs, StoreUse::Read, error, status);
            if (!path) return fail(status, error);
            return consent.run(*path, std::cout, std::cerr);
        }
        if (tree->parsed() || classes->parsed()) return runListing(opt, classes->parsed(), listed);
        return runGame(opt);
    } catch (const std::exception& e) { return fail(kExitFailure, e.what()); }
}
