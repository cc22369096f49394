/*
 * Turns the object tree into a flat list of screen rectangles and finds the control under a point.
 * build() walks the tree depth first, handing the parent's rectangle, the scale and the canvas
 * down in Pending entries; rectangles stay in canvas units until a node is stored in pixels. hit()
 * searches the list left by the last build(), so build() has to run first, and again after objects
 * move or are destroyed, since the nodes hold plain pointers.
 */
#include "platform/ui/UiLayout.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

namespace host {

Rect layoutRect(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta) {
    const float ax0 = parent.x + anchorMin.x * parent.width;
    const float ax1 = parent.x + anchorMax.x * parent.width;
    const float ay0 = parent.y + anchorMin.y * parent.height;
    const float ay1 = parent.y + anchorMax.y * parent.height;
    // Anchors at 0 and 1 in a parent 800 wide with a sizeDelta of -20 give a width of 780; with
    // pivot 0.5 and no offset the pivot point is 400 and the left edge 400 - 390 = 10.
    const Vec2 size{ax1 - ax0 + sizeDelta.x, ay1 - ay0 + sizeDelta.y};
    const Vec2 pivotPoint{ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x,
                          ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y};
    return Rect{pivotPoint.x - size.x * pivot.x, pivotPoint.y - size.y * pivot.y, size.x, size.y};
}

namespace {

/// The object's own rectangle in its parent's; an object without layout values fills its parent.
Rect placeIn(const GameObject& object, const Rect& parent) {
    if (const auto* image = object.getComponent<Image>())
        return layoutRect(parent, image->anchorMin, image->anchorMax, image->pivot, image->anchoredPosition,
                          image->sizeDelta());
    if (const auto* r = object.getComponent<UiRect>())
        return layoutRect(parent, r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition, r->sizeDelta);
    return parent;
}

// A bare Selectable does not count, so hit() looks past it to what lies below.
bool interactive(const Selectable* s) {
    if (s == nullptr || !s->isActiveAndEnabled()) return false;
    return dynamic_cast<const Button*>(s) != nullptr || dynamic_cast<const Toggle*>(s) != nullptr ||
           dynamic_cast<const InputField*>(s) != nullptr;
}

}  // namespace

const std::vector<UiNode>& UiLayout::build(World& world) {
    nodes_.clear();
    const Vec2 screen{static_cast<float>(world.screen().width), static_cast<float>(world.screen().height)};
    for (GameObject* root : world.objects()) {
        if (root->transform().parent() != nullptr || !root->activeInHierarchy()) continue;
        stack_.clear();
        stack_.push_back(Pending{root, Rect{}, 1.0f, nullptr});
        while (!stack_.empty()) {
            // Copied, since pop_back() destroys the entry and the pushes below may reallocate the
            // stack.
            const Pending p = stack_.back();
            stack_.pop_back();
            GameObject& object = *p.object;
            // This drops the whole subtree, as the children are not pushed.
            if (!object.activeInHierarchy()) continue;
            Rect own = p.parent;
            float scale = p.scale;
            const Canvas* canvas = p.canvas;
            if (canvas == nullptr) {
                // Outside a canvas nothing is laid out until one starts.
                if (const auto* c = object.getComponent<Canvas>(); c != nullptr && c->enabled()) {
                    canvas = c;
                    scale = c->scaleFactor(screen);
                    own = Rect{0.0f, 0.0f, screen.x / scale, screen.y / scale};
                }
            } else {
                own = placeIn(object, p.parent);
            }
            if (canvas != nullptr) {
                // The y axis is flipped here: on a screen 600 high at scale 2, a rectangle with y
                // 250 and height 50 ends at 300 units, so its pixel y is 600 - 600 = 0.
                nodes_.push_back(UiNode{
                    &object,
                    Rect{own.x * scale, screen.y - (own.y + own.height) * scale, own.width * scale, own.height * scale},
                    scale, canvas->overGui});
            }
            const auto& children = object.transform().children();
            // Pushed last to first, so that the first sibling comes off the stack first.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack_.push_back(Pending{&(*it)->gameObject(), own, scale, canvas});
        }
    }
    return nodes_;
}

Selectable* UiLayout::hit(Vec2 screenPoint) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (!it->rect.contains(screenPoint)) continue;
        auto* s = it->object->getComponent<Selectable>();
        if (interactive(s)) return s;
    }
    return nullptr;
}

}  // namespace host
