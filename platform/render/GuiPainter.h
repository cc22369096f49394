#pragma once

#include <vector>

#include "platform/gui/DrawCommand.h"

using cairo_t = struct _cairo;

namespace host {
class TouchScreenKeyboard;
}

namespace host::render {

class TextPainter;
class TextureCache;

/// Draws the immediate-mode GUI's draw list, each command under its GUI matrix, and the
/// on-screen keyboard.
class GuiPainter {
public:
    GuiPainter(TextPainter& text, TextureCache& textures) : text_(text), textures_(textures) {}
    void draw(cairo_t* cr, const std::vector<DrawCommand>& list);
    /// A keyboard panel across the bottom of the screen with the text typed so far and a caret.
    void drawKeyboard(cairo_t* cr, const TouchScreenKeyboard& keyboard, int width, int height);

private:
    void drawCommand(cairo_t* cr, const DrawCommand& cmd);

    TextPainter& text_;
    TextureCache& textures_;
};

}  // namespace host::render
