#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace host {
class FrameDriver;
namespace render {
class FrameRenderer;
}
}  // namespace host

/// Where a run's frames are shown as they are played (a desktop window, a page's canvas): the
/// player's input reaches the game before each frame, and each frame is drawn after it ran.
class FrameView {
public:
    virtual ~FrameView() = default;

    /// Opens the view at the world's screen size; false with a reason.
    virtual bool open(std::string& error) = 0;
    /// Applies the player's input before a frame; false once the player ended the run.
    virtual bool beforeFrame() = 0;
    /// Draws the frame the driver just ran and shows it; false with a reason.
    virtual bool afterFrame(const host::FrameDriver& driver, std::string& error) = 0;
    /// The renderer that drew the frame shown last, for pictures of the same frame.
    virtual host::render::FrameRenderer& renderer() = 0;
    /// An event of the world's trace, for a view that lists them.
    virtual void noteEvent(const nlohmann::json& event) = 0;
};
