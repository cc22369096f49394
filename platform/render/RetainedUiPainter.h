#pragma once

#include "platform/ui/UiLayout.h"

using cairo_t = struct _cairo;

namespace host {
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
    /// Whether texts marked as developer labels are drawn (off: players never see them).
    void showDeveloperLabels(bool show) { developerLabels_ = show; }

private:
    void drawNode(cairo_t* cr, const UiNode& node);

    TextPainter& text_;
    TextureCache& textures_;
    UiLayout layout_;
    bool developerLabels_ = false;
};

}  // namespace host::render
