#pragma once

#include <cstddef>
#include <vector>

#include "platform/gui/GuiStyle.h"
#include "platform/math/Math.h"

namespace host {

/// Automatic layout of vertical groups. The layout pass records what is asked for and places
/// it at the pass's end; the later passes of the frame replay the placed rectangles in the same
/// order. The root is a vertical stack over the whole area, from its top-left corner; every
/// child gets its group's inner width, flexible spaces (and groups holding one) share the
/// height left over.
class GuiLayout {
public:
    void beginPass(bool measuring);
    /// Places everything recorded when the pass was the measuring one.
    void endPass(Vec2 area);
    /// Where a layout pass and a repaint pass with nothing in them leave it.
    void clear() {
        entries_.clear();
        cursor_ = 0;
        depth_ = 0;
        measuring_ = false;
        mismatch_ = false;
    }

    /// The group's rectangle (empty while measuring).
    Rect beginVertical(const GuiStyle& style);
    /// An element of the given natural size.
    Rect element(Vec2 size, float margin);
    void flexibleSpace();
    void endVertical();

    /// True when this pass asked for something other than what the layout pass recorded; the
    /// rest of the pass then gets empty rectangles.
    bool mismatched() const { return mismatch_; }

private:
    enum class Kind { Begin, End, Element, Flexible };
    struct Entry {
        Kind kind = Kind::Element;
        Vec2 size{0.0f};
        float padding = 0.0f;
        float margin = 0.0f;
        bool stretches = false;
        std::size_t after = 0;  // index of the next sibling
        Rect rect;
    };

    static Entry entry(Kind kind);
    /// Measures the children from `first` up to the closing entry; returns that entry's index.
    std::size_t measureChildren(std::size_t first, float& height, bool& stretches);
    void placeChildren(std::size_t first, Rect inner);
    Rect replay(Kind kind);

    std::vector<Entry> entries_;
    std::size_t cursor_ = 0;
    int depth_ = 0;
    bool measuring_ = false;
    bool mismatch_ = false;
};

}  // namespace host
