#pragma once

#include <string>
#include <utility>
#include <vector>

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

// Longer runs are not what the fixed 1/60 s step of a float game clock is good for.
constexpr double kMaxSeconds = 1e6;

/// Fills the scene and resource folders that no option named; false with the places looked in.
bool resolveDataPaths(RunOptions& opt, std::vector<std::string>& error);
