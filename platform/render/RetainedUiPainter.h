#pragma once

#include "platform/render/TextLook.h"
#include "platform/ui/UiLayout.h"

namespace host {
class Text;
class World;
}  // namespace host

namespace host::render {

class FrameDrawData;
class TextMeasure;

/// Lays out the retained UI of every canvas and adds its look to a frame: images, buttons
/// (darker while pressed), toggles as a check box, input fields with their text and a caret
/// while active, texts; a ring marks the selected control.
class RetainedUiPainter {
public:
    /// Lays out the UI and paints the canvases that go below the immediate-mode GUI.
    void paint(FrameDrawData& frame, World& world, TextMeasure& measure);
    /// Paints the canvases of the last layout that go over the immediate-mode GUI.
    void paintOverGui(FrameDrawData& frame, TextMeasure& measure);
    const UiLayout& layout() const { return layout_; }
    /// How a text label is set at a canvas scale.
    static TextLook lookOf(const Text& label, float scale);
    /// Whether texts marked as developer labels are drawn (off: players never see them).
    void showDeveloperLabels(bool show) { developerLabels_ = show; }

private:
    void paintNode(FrameDrawData& frame, const UiNode& node, TextMeasure& measure);

    UiLayout layout_;
    bool developerLabels_ = false;
};

}  // namespace host::render
