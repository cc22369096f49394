#include "platform/gui/Gui.h"

namespace host {

void Gui::beginFrame() {
    frameEvents_.clear();
    frameEvents_.push_back(GuiEvent{GuiEventType::Layout, {}, KeyCode::None, 0});
    for (const GuiEvent& e : queued_) frameEvents_.push_back(e);
    queued_.clear();
    frameEvents_.push_back(GuiEvent{GuiEventType::Repaint, {}, KeyCode::None, 0});
}

void Gui::beginPass(std::size_t index) { current_ = frameEvents_[index]; }

void Gui::endPass() {}

void Gui::endFrame() { current_ = GuiEvent{}; }

}  // namespace host
