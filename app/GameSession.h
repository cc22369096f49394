#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandStatus.h"
#include "app/DebugSettings.h"
#include "app/EventLog.h"
#include "app/RenderSettings.h"
#include "app/RunOptions.h"
#include "app/StateFileWriter.h"
#include "platform/core/FrameDriver.h"
#include "platform/render/RenderBackend.h"

class FrameView;
class PictureWriter;
class ScriptedInput;
namespace host {
class LogSink;
class World;
namespace ads {
struct SimulatedAdsConfig;
}
}  // namespace host

/// What a program hands a session: the parts that differ between the places the game runs.
struct SessionBackends {
    /// Hands the world its network and ad network.
    std::function<void(host::World&, const host::ads::SimulatedAdsConfig&)> install;
    /// Where the debug log goes.
    std::shared_ptr<host::LogSink> log;
    /// The view a run with --window plays in; empty in a build without one.
    std::function<std::unique_ptr<FrameView>(host::World&, host::render::Backend, int glSamples)> view;
    /// The stop signal received (e.g. SIGINT), 0 while there is none; read every frame.
    std::function<int()> stopSignal;
    /// Answers geolocation with one country for --offline-geo (a loopback server on the desktop,
    /// the page's own HTTP in a browser): the URL to ask, or false with the reason. It lives as
    /// long as the session, longer than the world whose requests it answers.
    std::function<bool(const std::string& country, std::string& url, std::string& error)> offlineGeo;
    /// The caller calls `frame` at the wall clock's slots itself (a browser's animation frames),
    /// so a frame never waits for one.
    bool pacedByCaller = false;
};

/// One run of the game, in the steps a caller drives: `start` once, `frame` while it returns
/// true (a loop, or a browser's animation frames), then `finish`. Messages go to standard error
/// as "sceneplay: ...", the debug log to the backends' sink.
class GameSession {
public:
    /// `checked` as checkRunOptions filled it from `opt`.
    GameSession(RunOptions opt, CheckedRunOptions checked, SessionBackends backends);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// Builds the world and loads the scene, with the checks that need them; 0 when frames may
    /// run, else the exit status (nothing has run then, and `finish` returns the same). Call once.
    int start();
    /// Runs one frame; false once the run is over (its length reached, a quit, a stop signal,
    /// the view closed, or a failure that ends it).
    bool frame();
    /// Ends the application as a quit does (the store is saved) and reports; the exit status.
    int finish();

    /// The world once started.
    host::World& world() { return *world_; }

private:
    void wireWorld();
    int scheduleOutputs();
    int loadScript();
    int checkPictureSize() const;
    int routeGeolocation();
    int stageFirstScene();
    int openStore();
    void setUpDevice();
    int openView();
    int stopSignal() const;
    bool keepsGoing() const;
    bool applyFrame();
    int report();
    host::render::Backend rendererOr(host::render::Backend fallback) const;

    RunOptions opt_;
    CheckedRunOptions checked_;
    SessionBackends backends_;
    int startStatus_ = kExitFailure;  // until started
    std::optional<int> finishStatus_;
    bool timedPictures_ = false;
    // Declared before the world, which writes to it.
    EventLog events_;
    std::unique_ptr<host::World> world_;
    StateFileWriter states_;
    std::unique_ptr<PictureWriter> pictures_;
    std::unique_ptr<ScriptedInput> script_;
    DebugSettings debug_;
    RenderSettings render_;
    long long frames_ = 0;
    std::optional<host::FrameDriver> driver_;
    std::unique_ptr<FrameView> view_;
    bool failed_ = false;
    std::size_t sceneFailures_ = 0;
};
