#pragma once

#include <vector>

#include "platform/gui/DrawCommand.h"

namespace host {
class TouchScreenKeyboard;
}

namespace host::render {

class FrameDrawData;
class TextMeasure;

/// Adds the immediate-mode GUI's draw list to a frame, each command under its GUI matrix, and
/// the on-screen keyboard.
class GuiPainter {
public:
    void paint(FrameDrawData& frame, const std::vector<DrawCommand>& list, TextMeasure& measure);
    /// A keyboard panel across the bottom of the screen with the text typed so far and a caret.
    void paintKeyboard(FrameDrawData& frame, const TouchScreenKeyboard& keyboard, TextMeasure& measure);

private:
    void paintCommand(FrameDrawData& frame, const DrawCommand& cmd, TextMeasure& measure);
};

}  // namespace host::render
