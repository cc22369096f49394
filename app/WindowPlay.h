#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/FrameView.h"

namespace host {
class FrameDriver;
class World;
namespace render {
class FrameRenderer;
enum class Backend;
}  // namespace render
namespace window {
class GameWindow;
}
namespace statepanel {
class StatePanel;
}
}  // namespace host

/// A run shown in a desktop window: every frame is drawn there, the player's mouse and keys
/// reach the game, F1 shows the state panel beside it, and the title says the scene, the game
/// time, the frame rate and the screen size.
class WindowPlay : public FrameView {
public:
    WindowPlay(host::World& world, host::render::Backend backend, int glSamples);
    ~WindowPlay() override;
    WindowPlay(const WindowPlay&) = delete;
    WindowPlay& operator=(const WindowPlay&) = delete;

    /// Opens the window at the world's screen size; false with a reason.
    bool open(std::string& error) override;
    /// Applies the window's events before a frame; false once the player closed the window.
    bool beforeFrame() override;
    /// Draws the frame the driver just ran and shows it; false with a reason.
    bool afterFrame(const host::FrameDriver& driver, std::string& error) override;
    /// The renderer that drew the frame shown last, for pictures of the same frame.
    host::render::FrameRenderer& renderer() override { return *renderer_; }
    /// An event of the world's trace, for the state panel.
    void noteEvent(const nlohmann::json& event) override;

private:
    using Clock = std::chrono::steady_clock;
    void updateTitle(Clock::time_point now);

    host::World& world_;
    bool gl_ = false;
    std::unique_ptr<host::window::GameWindow> window_;
    std::unique_ptr<host::statepanel::StatePanel> panel_;
    std::unique_ptr<host::render::FrameRenderer> renderer_;
    Clock::time_point rateSince_{};
    long long rateFrames_ = 0;
    double framesPerSecond_ = 0.0;
    double stepMilliseconds_ = 0.0;
    double drawMilliseconds_ = 0.0;
};
