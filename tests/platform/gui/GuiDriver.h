#pragma once

#include <cstddef>
#include <vector>

#include "platform/gui/Gui.h"

namespace gui_test {

/// Runs the Gui's frame protocol the way the frame loop does, with one hook.
struct GuiDriver {
    host::Gui gui;

    template <class Hook>
    void frame(Hook&& hook) {
        gui.beginFrame();
        for (std::size_t i = 0; i < gui.passCount(); ++i) {
            gui.beginPass(i);
            hook();
            gui.endPass();
        }
        gui.endFrame();
    }

    /// Drawn commands of the last repaint of the given kind.
    std::vector<host::DrawCommand> drawn(host::DrawKind kind) const {
        std::vector<host::DrawCommand> out;
        for (const auto& c : gui.drawList()) {
            if (c.kind == kind) out.push_back(c);
        }
        return out;
    }
};

}  // namespace gui_test
