#pragma once

#include <vector>

#include "platform/math/Math.h"

namespace host {

class Canvas;
class GameObject;
class Selectable;
class World;

/// One retained-UI object placed on the screen.
struct UiNode {
    GameObject* object = nullptr;
    /// In screen pixels, origin top-left, y down.
    Rect rect;
    /// Pixels per canvas unit of the object's canvas.
    float scale = 1.0f;
    /// Its canvas is drawn over the immediate-mode GUI.
    bool overGui = false;
};

/// Places the retained UI of every active canvas on the screen, in drawing order: canvases in
/// scene order, each object before its children, siblings in scene order.
class UiLayout {
public:
    /// Lays out the world's UI at its screen size; the list is reused from call to call.
    const std::vector<UiNode>& build(World& world);
    const std::vector<UiNode>& nodes() const { return nodes_; }

    /// The topmost interactive control (button, toggle or input field, active and enabled) whose
    /// rectangle holds the screen point, or nullptr.
    Selectable* hit(Vec2 screenPoint) const;

private:
    struct Pending {
        GameObject* object;
        Rect parent;  // canvas units, y up
        float scale;
        const Canvas* canvas;
    };

    std::vector<UiNode> nodes_;
    std::vector<Pending> stack_;
};

/// The rectangle (canvas units, y up) of a UI object with these values in its parent's.
Rect layoutRect(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

}  // namespace host
