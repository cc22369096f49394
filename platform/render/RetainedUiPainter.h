#pragma once

#include "platform/ui/UiLayout.h"

#include "platform/render/TextPainter.h"

using cairo_t = struct _cairo;

namespace host {
class Text;
class World;
}

namespace host::render {

class TextPainter;
class TextureCache;

/// Draws the retained UI of every canvas: images, buttons (darker while pressed), toggles as a
/// check box, input fields with their text and a caret while active, texts; a ring marks the
/// selected control.
class RetainedUiPainter {
public:
    RetainedUiPainter(TextPainter& text, TextureCache& textures) : text_(text), textures_(textures) {}
    void draw(cairo_t* cr, World& world);
    const UiLayout& layout() const { return layout_; }
    /// How a text label is set at a canvas scale.
    static TextLook lookOf(const Text& label, float scale);

private:
    void drawNode(cairo_t* cr, const UiNode& node);

    TextPainter& text_;
    TextureCache& textures_;
    UiLayout layout_;
};

}  // namespace host::render
