#pragma once

#include <string_view>
#include <vector>

#include "platform/gui/DrawCommand.h"

#include "platform/render/TextPainter.h"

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
    /// `done` is the caption of its done key, in the player's language.
    void drawKeyboard(cairo_t* cr, const TouchScreenKeyboard& keyboard, int width, int height,
                      std::string_view done = "Done");
    /// How a command's text is set (its matrix aside).
    static TextLook lookOf(const DrawCommand& cmd);
    /// The rectangle a command's text is set in.
    static Rect textRect(const DrawCommand& cmd);

private:
    void drawCommand(cairo_t* cr, const DrawCommand& cmd);

    TextPainter& text_;
    TextureCache& textures_;
};

}  // namespace host::render
