#pragma once

#include <string_view>
#include <vector>

#include "platform/gui/DrawCommand.h"
#include "platform/render/TextLook.h"

namespace host {
class Localization;
class TouchScreenKeyboard;
}  // namespace host

namespace host::render {

class FrameDrawData;
class TextMeasure;

/// Adds the immediate-mode GUI's draw list to a frame, each command under its GUI matrix, and
/// the on-screen keyboard.
class GuiPainter {
public:
    void paint(FrameDrawData& frame, const std::vector<DrawCommand>& list, TextMeasure& measure);
    /// A keyboard panel across the bottom of the screen with the text typed so far and a caret.
    /// Words on its caps ("Done", "space") in `language` where one is given.
    void paintKeyboard(FrameDrawData& frame, const TouchScreenKeyboard& keyboard, TextMeasure& measure,
                       const Localization* language = nullptr);
    /// How a command's text is set (its matrix aside).
    static TextLook lookOf(const DrawCommand& cmd);
    /// The rectangle a command's text is set in.
    static Rect textRect(const DrawCommand& cmd);

private:
    void paintCommand(FrameDrawData& frame, const DrawCommand& cmd, TextMeasure& measure);
};

}  // namespace host::render
