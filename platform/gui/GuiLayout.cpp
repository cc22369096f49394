/*
 * Lays out nested vertical groups in two steps over one flat list, in which a Begin and an End
 * entry enclose a group's children. The measuring pass appends entries, and its endPass sums
 * heights from the inside out, then places rectangles from the outside in. Later passes walk the
 * same list with a cursor, so they must make the same calls in the same order to get their
 * rectangles.
 */
#include "platform/gui/GuiLayout.h"

#include <algorithm>

namespace host {

GuiLayout::Entry GuiLayout::entry(Kind kind) {
    Entry e;
    e.kind = kind;
    return e;
}

void GuiLayout::beginPass(bool measuring) {
    measuring_ = measuring;
    cursor_ = 0;
    depth_ = 0;
    mismatch_ = false;
    // A replaying pass keeps the entries, since they hold the rectangles it hands out.
    if (measuring) entries_.clear();
}

void GuiLayout::endPass(Vec2 area) {
    if (!measuring_) {
        depth_ = 0;
        return;
    }
    measuring_ = false;
    // Closes groups left open, so that each Begin has its End before the list is walked.
    for (; depth_ > 0; --depth_) entries_.push_back(entry(Kind::End));
    float height = 0.0f;
    bool stretches = false;
    measureChildren(0, height, stretches);
    placeChildren(0, Rect{0.0f, 0.0f, area.x, area.y});
}

// Neighbours are separated by the larger of their margins, not the sum; the outer margins of the
// first and last child are left out. Heights 20 and 30 with margins 4 and 10 give 20 + 10 + 30 =
// 60, and a padding of 5 makes the group 70.
std::size_t GuiLayout::measureChildren(std::size_t first, float& height, bool& stretches) {
    height = 0.0f;
    stretches = false;
    float previousMargin = 0.0f;
    bool any = false;
    std::size_t i = first;
    while (i < entries_.size() && entries_[i].kind != Kind::End) {
        const std::size_t child = i;
        if (entries_[child].kind == Kind::Begin) {
            float inner = 0.0f;
            bool innerStretches = false;
            const std::size_t end = measureChildren(child + 1, inner, innerStretches);
            entries_[child].size.y = inner + 2.0f * entries_[child].padding;
            entries_[child].stretches = innerStretches;
            i = std::min(end + 1, entries_.size());
        } else {
            ++i;
        }
        Entry& e = entries_[child];
        // Lets placeChildren step from a group straight to its next sibling without visiting the
        // contents.
        e.after = i;
        if (any) height += std::max(previousMargin, e.margin);
        height += e.size.y;
        stretches = stretches || e.stretches;
        previousMargin = e.margin;
        any = true;
    }
    return i;
}

void GuiLayout::placeChildren(std::size_t first, Rect inner) {
    float natural = 0.0f;
    int stretching = 0;
    float previousMargin = 0.0f;
    bool any = false;
    for (std::size_t i = first; i < entries_.size() && entries_[i].kind != Kind::End; i = entries_[i].after) {
        const Entry& e = entries_[i];
        if (any) natural += std::max(previousMargin, e.margin);
        natural += e.size.y;
        if (e.stretches) ++stretching;
        previousMargin = e.margin;
        any = true;
    }
    // With 100 units of height, 60 natural and two stretching children, each gets 20 extra. If the
    // content is too tall the share is 0 and children run past the bottom.
    const float share = stretching > 0 ? std::max(0.0f, inner.height - natural) / static_cast<float>(stretching) : 0.0f;

    float y = inner.y;
    // Resetting this is enough: previousMargin is not read until the first child has set it again.
    any = false;
    for (std::size_t i = first; i < entries_.size() && entries_[i].kind != Kind::End; i = entries_[i].after) {
        Entry& e = entries_[i];
        if (any) y += std::max(previousMargin, e.margin);
        const float h = e.size.y + (e.stretches ? share : 0.0f);
        e.rect = Rect{inner.x, y, inner.width, h};
        if (e.kind == Kind::Begin) {
            const float p = e.padding;
            placeChildren(i + 1, Rect{e.rect.x + p, e.rect.y + p, std::max(0.0f, e.rect.width - 2.0f * p),
                                      std::max(0.0f, e.rect.height - 2.0f * p)});
        }
        y += h;
        previousMargin = e.margin;
        any = true;
    }
}

Rect GuiLayout::replay(Kind kind) {
    // Once set, the flag makes each later request of the pass fail too, as the cursor no longer
    // matches the calls.
    if (mismatch_ || cursor_ >= entries_.size() || entries_[cursor_].kind != kind) {
        mismatch_ = true;
        return Rect{};
    }
    return entries_[cursor_++].rect;
}

Rect GuiLayout::beginVertical(const GuiStyle& style) {
    ++depth_;
    if (!measuring_) return replay(Kind::Begin);
    Entry e = entry(Kind::Begin);
    e.padding = style.padding;
    e.margin = style.margin;
    entries_.push_back(e);
    return Rect{};
}

Rect GuiLayout::element(Vec2 size, float margin) {
    if (!measuring_) return replay(Kind::Element);
    Entry e = entry(Kind::Element);
    e.size = size;
    e.margin = margin;
    entries_.push_back(e);
    return Rect{};
}

void GuiLayout::flexibleSpace() {
    if (!measuring_) {
        replay(Kind::Flexible);
        return;
    }
    Entry e = entry(Kind::Flexible);
    e.stretches = true;
    entries_.push_back(e);
}

void GuiLayout::endVertical() {
    // A stray End at root level would also stop the walk over the root's children early.
    if (depth_ == 0) return;  // unbalanced end: ignored
    if (!measuring_) {
        --depth_;
        replay(Kind::End);
        return;
    }
    --depth_;
    entries_.push_back(entry(Kind::End));
}

}  // namespace host
