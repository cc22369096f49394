#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/KeyCode.h"
#include "platform/math/Math.h"

namespace host {

enum class GuiEventType { Layout, Repaint, MouseDown, MouseUp, KeyDown };

/// One event of an immediate-mode GUI pass.
struct GuiEvent {
    GuiEventType type = GuiEventType::Layout;
    Vec2 mousePosition{0.0f};  // screen GUI units, origin top-left
    KeyCode keyCode = KeyCode::None;
    char32_t character = 0;  // typed character of a KeyDown, 0 when none
};

/// Immediate-mode GUI: per frame a layout pass, one pass per queued input event, a repaint pass.
class Gui {
public:
    /// Queues an input event for the next frame's passes.
    void queueEvent(const GuiEvent& event) { queued_.push_back(event); }

    // Frame protocol, driven by the frame loop.
    void beginFrame();
    std::size_t passCount() const { return frameEvents_.size(); }
    void beginPass(std::size_t index);
    void endPass();
    void endFrame();

    /// The event of the pass in progress.
    const GuiEvent& current() const { return current_; }

private:
    std::vector<GuiEvent> queued_;
    std::vector<GuiEvent> frameEvents_;
    GuiEvent current_;
};

}  // namespace host
