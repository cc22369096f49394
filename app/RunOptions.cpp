/*
 * Declares the options of a run and turns what they hold into checked values. The parse fills
 * RunOptions; the checks then read it, write the converted values (screen, date, store path,
 * settings) to CheckedRunOptions and stop at the first failure with its exit status. The data
 * folders are filled into RunOptions itself, so their check has to come before that of the
 * settings, which are looked up under the resources. Output files and the size of drawn pictures
 * have entry points of their own, for the caller to use once it knows what it needs.
 */
#include "app/RunOptions.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/CommandStatus.h"
#include "app/DataPaths.h"
#include "app/GameComponents.h"
#include "app/OptionValidators.h"
#include "app/PrefsCommand.h"
#include "app/RenderSettings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/locale/LanguageChoice.h"
#include "platform/render/FrameRenderer.h"
#include "platform/text/Ascii.h"
#include "platform/text/Numbers.h"

// Each option is declared by one function, with the checks the parse cannot make beside it.
// Those checks run after the parse, in the order of checkRunOptions, and print as the program's
// other messages do (the parse's own failures also point to --help).

namespace {

// The same length as kMaxSeconds: 1,000,000 s at 60 frames a second is 60,000,000 frames.
constexpr long long kMaxFrames = 60'000'000;
constexpr double kMaxDpi = 10000.0;

// CLI11 takes an empty string as a pass and any other as the error to show. A negative count is
// refused, so the field's default of -1 can only mean that --frames was not given.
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

// The length is tested first, which makes both indexes valid. Only capitals pass: "DE" does, "de"
// does not, so a caller that accepts lower case has to convert it beforehand.
bool isCountryCode(const std::string& cc) {
    return cc.size() == 2 && cc[0] >= 'A' && cc[0] <= 'Z' && cc[1] >= 'A' && cc[1] <= 'Z';
}

// SCENE and how long it plays.
void addLength(CLI::App& app, RunOptions& opt) {
    app.add_option("SCENE", opt.scene, "Scene to start from")->capture_default_str();
    // Either length given: a window then stops after it too.
    const auto timed = [&opt](const std::string&) { opt.timed = true; };
    // each() runs for values given on the command line, so the default of 10 s, which
    // capture_default_str only shows in the help, leaves `timed` false. The 0 itself is allowed:
    // such a run is valid.
    auto* seconds = app.add_option("--seconds", opt.seconds, "How long to run: S x 60 frames of 1/60 s")
                        ->check(numberIn(0.0, true, kMaxSeconds, "a number of seconds from 0 to 1000000"))
                        ->capture_default_str()
                        ->each(timed);
    // excludes() makes the parse fail when both lengths are given, so no later code has to choose
    // between them.
    app.add_option("--frames", opt.frames, "How many frames to run, instead")
        ->check(frameCount())
        ->excludes(seconds)
        ->each(timed);
    app.add_flag("--realtime", opt.realtime, "Pace frames by the wall clock");
    app.add_flag("--window", opt.window,
                 "Play in a window in real time (until it is closed, unless --seconds or --frames is given); F1 shows "
                 "the state panel");
}

void addPrefs(CLI::App& app, RunOptions& opt) {
    app.add_option("--prefs", opt.prefs, "Preferences store (SQLite file); default in the user's data folder")
        ->check(nonEmpty())
        ->type_name("FILE");
}

// Asks for write access even if the run changes nothing, because a run counts as a writer of the
// store. The status comes from resolvePrefsPath, which alone knows whether the option or the file
// was at fault.
int checkPrefs(RunOptions& opt, CheckedRunOptions& checked) {
    std::string error;
    int status = 0;
    const auto path = resolvePrefsPath(opt.prefs, StoreUse::Write, error, status);
    if (!path) return fail(status, error);
    checked.prefsPath = *path;
    return 0;
}

// Returns the option so that addOfflineGeo can exclude it. The default is read from a fresh
// CountryDetection component and goes into the help only: opt.geoUrl stays empty when the option
// is not given.
CLI::Option* addGeoUrl(CLI::App& app, RunOptions& opt) {
    return app.add_option("--geo-url", opt.geoUrl, "IP-geolocation endpoint (plain HTTP)")
        ->check(nonEmpty())
        ->type_name("URL")
        ->default_str(fieldDefault("CountryDetection", "geoLocationUrl"));
}

int checkGeoUrl(RunOptions& opt, CheckedRunOptions&) {
    if (!opt.geoUrl.empty() && opt.geoUrl.rfind("http://", 0) != 0 && opt.geoUrl.rfind("https://", 0) != 0)
        return fail(kExitUsage, "--geo-url: expected an http:// or https:// address, got '" + opt.geoUrl + "'");
    return 0;
}

void addOfflineGeo(CLI::App& app, RunOptions& opt, CLI::Option* geoUrl) {
    app.add_option("--offline-geo", opt.offlineGeo, "Answer geolocation on loopback with this country code (e.g. DE)")
        ->check(nonEmpty())
        ->type_name("CC")
        ->excludes(geoUrl);
}

// Converted to capitals before the test, so "de" is accepted and kept as "DE". The message quotes
// what was typed, not the converted text. When the option is absent, checked.offlineGeo ends up
// empty.
int checkOfflineGeo(RunOptions& opt, CheckedRunOptions& checked) {
    checked.offlineGeo = host::toAsciiUpper(opt.offlineGeo);
    if (!checked.offlineGeo.empty() && !isCountryCode(checked.offlineGeo))
        return fail(kExitUsage,
                    "--offline-geo: expected a two-letter upper-case country code, got '" + opt.offlineGeo + "'");
    return 0;
}

void addDeviceRegion(CLI::App& app, RunOptions& opt) {
    app.add_option("--device-region", opt.deviceRegion, "The device's own region, instead of the locale's")
        ->check(nonEmpty())
        ->type_name("CC");
}

// Unlike --offline-geo, nothing is converted here: "de" is refused, and the accepted text is used
// from `opt` as it stands.
int checkDeviceRegion(RunOptions& opt, CheckedRunOptions&) {
    if (!opt.deviceRegion.empty() && !isCountryCode(opt.deviceRegion))
        return fail(kExitUsage,
                    "--device-region: expected a two-letter upper-case country code, got '" + opt.deviceRegion + "'");
    return 0;
}

void addLanguage(CLI::App& app, RunOptions& opt) {
    app.add_option("--language", opt.language,
                   "The player's language, a tag such as de or pt-BR (default: the locale's, else the located "
                   "country's, else English)")
        ->check(nonEmpty())
        ->type_name("TAG");
}

// Only the form of the tag is checked here, so passing says nothing about whether the game has
// texts in that language.
int checkLanguage(RunOptions& opt, CheckedRunOptions&) {
    if (!opt.language.empty() && !host::LanguageChoice::wellFormed(opt.language))
        return fail(kExitUsage, "--language: expected a language tag such as de or pt-BR, got '" + opt.language + "'");
    return 0;
}

void addDpi(CLI::App& app, RunOptions& opt) {
    // The lower bound is excluded, so 0 cannot be given and opt.dpi at 0 means that the option is
    // absent. default_str changes the help alone; it does not put 96 in the field.
    app.add_option("--dpi", opt.dpi, "Screen density in dots per inch")
        ->check(numberIn(0.0, false, kMaxDpi, "a density above 0 and at most 10000 dots per inch"))
        ->type_name("N")
        ->default_str("96");
}

void addScreen(CLI::App& app, RunOptions& opt) {
    // A fresh Screen is also what CheckedRunOptions starts with, so the help shows the size that a
    // run without --screen really gets.
    const host::Screen defaultScreen;
    app.add_option("--screen", opt.screen, "Screen size WIDTHxHEIGHT in pixels")
        ->check(nonEmpty())
        ->type_name("WxH")
        ->default_str(std::to_string(defaultScreen.width) + "x" + std::to_string(defaultScreen.height));
}

// Cuts at the first small 'x': "1280x720" gives "1280" and "720". `out` is written only after both
// sides have passed, so a refused text leaves the default size in place.
bool parseScreen(const std::string& text, host::Screen& out) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!host::parseWhole(std::string_view(text).substr(0, x), w) ||
        !host::parseWhole(std::string_view(text).substr(x + 1), h))
        return false;
    // Each side may be 1 to 100000. This holds for runs that draw nothing too; checkDrawnScreen
    // applies the renderer's own limit to those that draw.
    if (w <= 0 || h <= 0 || w > 100000 || h > 100000) return false;
    out.width = w;
    out.height = h;
    return true;
}

int checkScreen(RunOptions& opt, CheckedRunOptions& checked) {
    if (!opt.screen.empty() && !parseScreen(opt.screen, checked.screen))
        return fail(kExitUsage, "--screen: expected WIDTHxHEIGHT in pixels, e.g. 1280x720, got '" + opt.screen + "'");
    return 0;
}

void addDate(CLI::App& app, RunOptions& opt) {
    app.add_option("--date", opt.date, "The device's date YYYY-MM-DD (default: today, from the system clock)")
        ->check(nonEmpty())
        ->type_name("DATE");
}

// The test for empty is needed because all_of is true for an empty range.
bool allDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), host::isAsciiDigit); }

bool parseDate(const std::string& text, host::LocalDate& out) {
    // The fixed length and dashes make every substr below stay within the text, and force leading
    // zeros: "2024-3-1" is refused, "2024-03-01" goes on.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int y = 0, m = 0, d = 0;
    const std::string_view s(text);
    // Digits only: a plain number parse would take "-001" as a year.
    if (!allDigits(s.substr(0, 4)) || !allDigits(s.substr(5, 2)) || !allDigits(s.substr(8, 2))) return false;
    if (!host::parseWhole(s.substr(0, 4), y) || !host::parseWhole(s.substr(5, 2), m) ||
        !host::parseWhole(s.substr(8, 2), d))
        return false;
    // The month must be known to be 1 to 12 before it serves as an index into kDays. Year 0000 is
    // refused as well.
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Every fourth year, except centuries not divisible by 400: 2024 and 2000 are leap years, 1900
    // and 2023 are not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // For 2024-02-29 this is 28 + 1 = 29 and the date passes; for 2023-02-29 it stays 28 and the
    // date is refused.
    const int days = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > days) return false;
    out = host::LocalDate{y, m, d};
    return true;
}

// Without --date, checked.date keeps the value it was constructed with.
int checkDate(RunOptions& opt, CheckedRunOptions& checked) {
    if (!opt.date.empty() && !parseDate(opt.date, checked.date))
        return fail(kExitUsage, "--date: expected a date YYYY-MM-DD, got '" + opt.date + "'");
    return 0;
}

// What the run plays with and draws by; the parse checks them all.
void addPlayAndLooks(CLI::App& app, RunOptions& opt) {
    // "served" is shown in the help only; opt.ads stays empty when the option is not given, and
    // whoever reads it has to treat empty as that default.
    app.add_option("--ads", opt.ads, "The simulated ad network's fill")
        ->check(CLI::IsMember({"served", "failed", "silent"}))
        ->default_str("served");
    // Three states: "on" and "off" override the settings file, and empty, which cannot be typed
    // here, leaves the file to decide.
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
    // Both ends of the range are allowed. The field's -1 lies outside it, so an explicit 0, which
    // turns smoothing off for the run, can be told from an option not given.
    app.add_option("--gl-samples", opt.glSamples,
                   "Samples per pixel for smooth edges with the gl renderer (0: none; 4 on a real GPU) for this "
                   "run; default: glSamples in settings/render.json in the resources (0)")
        ->check(CLI::Range(0, RenderSettings::kMaxSamples))
        ->type_name("N");
}

// The script's own lines are checked when it is read.
void addInputAndEvents(CLI::App& app, RunOptions& opt) {
    app.add_option("--input", opt.input, "Scripted input file (- for standard input)")
        ->check(nonEmpty())
        ->type_name("FILE");
    app.add_option("--events", opt.events,
                   "Write every effect outside the log and every log line here, one JSON object a line")
        ->check(nonEmpty())
        ->type_name("FILE");
}

void addStateAt(CLI::App& app, RunOptions& opt) {
    // Exactly two values each time, so that neither a scene after them nor a third value is taken.
    app.add_option("--state-at", opt.stateAt, "Write a state snapshot at the end of the frame at SECONDS (repeatable)")
        ->type_name("SECONDS FILE")
        ->allow_extra_args(false);
}

// Appends to checked.states in the order given, so it must run once per CheckedRunOptions: a
// second call would add every file again. A failure leaves the earlier entries in place, and the
// caller is expected to stop.
int checkStateAt(const RunOptions& opt, CheckedRunOptions& checked) {
    for (const auto& [when, file] : opt.stateAt) {
        double at = 0.0;
        // Both 0 and kMaxSeconds are allowed. A bad time counts as a usage error, whereas a path
        // that fails its check below ends with kExitFailure.
        if (!host::parseWhole(when, at) || at < 0.0 || at > kMaxSeconds)
            return fail(kExitUsage, "--state-at: expected SECONDS FILE, got '" + when + "' for SECONDS");
        if (std::string error; !StateFileWriter::checkPath(file, error)) return fail(kExitFailure, error);
        checked.states.push_back(StateFileWriter::Timed{at, file});
    }
    return 0;
}

void addStrict(CLI::App& app, RunOptions& opt) {
    app.add_flag(
        "--strict", opt.strict,
        "A script action that cannot be applied, or a scene that cannot be loaded, ends the run with status 1");
}

void addDataFolders(CLI::App& app, RunOptions& opt) {
    app.add_option("--resources", opt.resources,
                   "Resource folder (default: the game's data beside the program, else in XDG_DATA_DIRS)")
        ->check(nonEmpty())
        ->type_name("DIR");
    app.add_option("--scenes", opt.scenes, "Scene folder (default: found as the resources are)")
        ->check(nonEmpty())
        ->type_name("DIR");
}

int checkDataFolders(RunOptions& opt, CheckedRunOptions&) {
    // Fills in the folders that were not named, which is why this comes before the tests below:
    // they then cover found and named folders alike.
    if (std::vector<std::string> error; !resolveDataPaths(opt, error)) return fail(kExitFailure, error);
    // With an error code, is_directory reports a path it cannot examine as false instead of
    // throwing, so that case gets the same message as a missing folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(opt.scenes, ec)) return fail(kExitFailure, "no scene folder " + opt.scenes);
    if (!std::filesystem::is_directory(opt.resources, ec))
        return fail(kExitFailure, "no resource folder " + opt.resources);
    return 0;
}

void addSnapshotAt(CLI::App& app, RunOptions& opt) {
    app.add_option("--snapshot-at", opt.snapshotAt, "Save the picture of the frame at SECONDS as FILE.png (repeatable)")
        ->type_name("SECONDS FILE")
        ->allow_extra_args(false);
}

// Works as checkStateAt does, appending in the order given, except that a path refused by
// PictureWriter is a usage error here, like a bad time.
int checkSnapshotAt(const RunOptions& opt, CheckedRunOptions& checked) {
    for (const auto& [seconds, path] : opt.snapshotAt) {
        double at = 0.0;
        if (!host::parseWhole(seconds, at) || at < 0.0 || at > kMaxSeconds)
            return fail(kExitUsage,
                        "--snapshot-at: expected a number of seconds from 0 to 1000000, got '" + seconds + "'");
        if (std::string error; !PictureWriter::checkPath(path, error))
            return fail(kExitUsage, "--snapshot-at: " + error);
        checked.pictures.push_back(PictureWriter::Timed{at, path});
    }
    return 0;
}

void addSettings(CLI::App& app, RunOptions& opt) {
    // One value for each --setting: without this limit the list would also take the words after
    // it, such as the scene.
    app.add_option("--setting", opt.settings,
                   "One value of a settings file under the resources' settings/ for this run, e.g. "
                   "consent.style=by-the-book (repeatable)")
        ->type_name("FILE.KEY=VALUE")
        ->allow_extra_args(false);
}

// After the data folders: a setting names a file under the resources.
int checkSettings(RunOptions& opt, CheckedRunOptions& checked) {
    // Settings are kept in the order given, and a file and key named twice stay as two entries.
    // Parsing needs opt.resources, which checkDataFolders has filled by now.
    for (const std::string& given : opt.settings) {
        SettingOption setting;
        if (std::string error; !SettingOption::parse(given, opt.resources, setting, error))
            return fail(kExitUsage, error);
        checked.settings.push_back(std::move(setting));
    }
    return 0;
}

}  // namespace

void addRunOptions(CLI::App& app, RunOptions& opt) {
    addLength(app, opt);
    addPrefs(app, opt);
    // The inner call runs first and declares --geo-url, because --offline-geo needs that option in
    // order to exclude it.
    addOfflineGeo(app, opt, addGeoUrl(app, opt));
    addDeviceRegion(app, opt);
    addLanguage(app, opt);
    addDpi(app, opt);
    addScreen(app, opt);
    addDate(app, opt);
    addPlayAndLooks(app, opt);
    addInputAndEvents(app, opt);
    addStateAt(app, opt);
    addStrict(app, opt);
    addDataFolders(app, opt);
    addSnapshotAt(app, opt);
    addSettings(app, opt);
}

int checkRunOptions(RunOptions& opt, CheckedRunOptions& checked) {
    using Check = int (*)(RunOptions&, CheckedRunOptions&);
    // The order matters: checks on the text alone come first, then those that look at the disk,
    // and the settings after the data folders they depend on. All share one signature to fit in
    // this list, which is why some leave a parameter unnamed.
    for (const Check check : {checkScreen, checkDate, checkOfflineGeo, checkDeviceRegion, checkLanguage, checkGeoUrl,
                              checkPrefs, checkDataFolders, checkSettings}) {
        if (const int status = check(opt, checked); status != 0) return status;
    }
    return 0;
}

// State files are checked before pictures, and a failure there leaves the pictures unchecked.
int checkOutputOptions(const RunOptions& opt, CheckedRunOptions& checked) {
    if (const int status = checkStateAt(opt, checked); status != 0) return status;
    return checkSnapshotAt(opt, checked);
}

// A run that draws nothing passes whatever its screen. A side of exactly kMaxSide is still
// allowed. Needs checkRunOptions to have filled checked.screen.
int checkDrawnScreen(const RunOptions& opt, const CheckedRunOptions& checked, bool draws) {
    constexpr int kMaxSide = host::render::FrameRenderer::kMaxSide;
    if (draws && (checked.screen.width > kMaxSide || checked.screen.height > kMaxSide))
        return fail(kExitUsage, "--screen: pictures are at most " + std::to_string(kMaxSide) + " pixels a side, got '" +
                                    opt.screen + "'");
    return 0;
}

bool resolveDataPaths(RunOptions& opt, std::vector<std::string>& error) {
    // With both folders named there is no search, so a run can do without installed data.
    if (!opt.scenes.empty() && !opt.resources.empty()) return true;
    const DataPaths found = findDataPaths();
    // An empty scene folder stands for a failed search. It is an error even if one of the two was
    // named, as the other still has to be found. The message is one line for each place tried,
    // between a heading and a hint.
    if (found.scenes.empty()) {
        error = {"cannot find the game's data (scenes and resources); looked in:"};
        for (const std::string& t : found.tried) error.push_back(t);
        error.emplace_back("give --scenes DIR and --resources DIR");
        return false;
    }
    // A named folder wins over the found one: with only --scenes given, the resources alone come
    // from the search.
    if (opt.scenes.empty()) opt.scenes = found.scenes;
    if (opt.resources.empty()) opt.resources = found.resources;
    return true;
}

// Registers the components in a registry of its own, creates one instance of the class and reads
// the field through its getter, so the help follows the code's default. An unknown class or field,
// or a field without a getter, gives an empty string.
std::string fieldDefault(const std::string& cls, const std::string& field) {
    host::TypeRegistry types;
    registerAllComponents(types);
    const host::TypeInfo* type = types.find(cls);
    const host::FieldInfo* info = type != nullptr ? type->field(field) : nullptr;
    if (info == nullptr || !info->get) return {};
    const auto fresh = type->create();
    nlohmann::json value;
    info->get(*fresh, host::SaveContext{types, nullptr}, value);
    // A string is returned bare, since dump() would put quotes around it; other values are written
    // as JSON, a number 3 as "3".
    return value.is_string() ? value.get<std::string>() : value.dump();
}
