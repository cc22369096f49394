#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/PictureWriter.h"
#include "app/SettingOption.h"
#include "app/StateFileWriter.h"
#include "platform/core/Device.h"

namespace CLI {
class App;
}

/// A run of the game as the command line sets it up.
struct RunOptions {
    std::string scene = "Startup";
    double seconds = 10.0;
    long long frames = -1;
    bool realtime = false;
    std::string prefs;
    std::string geoUrl;
    std::string offlineGeo;
    std::string deviceRegion;
    std::string language;  // empty: the locale's, else the located country's
    float dpi = 0.0f;
    std::string screen;
    std::string date;
    std::string ads;
    std::string input;
    std::string events;
    std::string resources;  // empty: found by findDataPaths
    std::string scenes;
    std::vector<std::pair<std::string, std::string>> stateAt;  // SECONDS FILE
    bool strict = false;
    std::vector<std::pair<std::string, std::string>> snapshotAt;
    std::vector<std::string> settings;  // FILE.KEY=VALUE
    bool window = false;
    bool timed = false;           // --seconds or --frames given
    std::string developerLabels;  // "on" or "off": overrides the debug settings for this run
    std::string renderer;         // "cairo" or "gl"; empty: gl in a window, cairo for pictures
    int glSamples = -1;           // samples per pixel of the gl renderer (0: none; -1: the settings')
};

/// What the options hold once checked, for the run to use.
struct CheckedRunOptions {
    host::Screen screen;
    host::LocalDate date;
    std::string offlineGeo;  // upper case
    std::string prefsPath;
    std::vector<SettingOption> settings;
    // Filled by checkOutputOptions.
    std::vector<StateFileWriter::Timed> states;
    std::vector<PictureWriter::Timed> pictures;
};

// Longer runs are not what the fixed 1/60 s step of a float game clock is good for.
constexpr double kMaxSeconds = 1e6;

/// Declares the run's options on `app` (the program's own, ahead of any subcommand).
void addRunOptions(CLI::App& app, RunOptions& opt);

/// The checks the parse cannot make (a date's days, a store's file, a setting's key), each with
/// its option; 0 or the exit status after a message on standard error. Nothing has run then.
int checkRunOptions(RunOptions& opt, CheckedRunOptions& checked);
/// The state files and pictures asked for at set times; the same. Made once the world is wired.
int checkOutputOptions(const RunOptions& opt, CheckedRunOptions& checked);
/// A run that draws (`draws`) is held to the renderer's largest picture; the same.
int checkDrawnScreen(const RunOptions& opt, const CheckedRunOptions& checked, bool draws);

/// Fills the scene and resource folders that no option named; false with the places looked in.
bool resolveDataPaths(RunOptions& opt, std::vector<std::string>& error);

/// The value of a field of a class as a fresh component holds it, for --help.
std::string fieldDefault(const std::string& cls, const std::string& field);
