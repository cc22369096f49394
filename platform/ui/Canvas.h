#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

namespace host {

/// Lays out the retained UI of its object's descendants over the whole screen.
class Canvas : public Component {
public:
    /// The screen size the UI was designed for, in canvas units.
    Vec2 referenceResolution{1280.0f, 720.0f};

    /// Pixels per canvas unit on a screen of that size: the width and height ratios matched half
    /// and half (a geometric mean), so the layout keeps its look at any aspect ratio.
    float scaleFactor(Vec2 screenPixels) const;

    /// Drawn after the immediate-mode GUI instead of below it, so its controls stay readable
    /// under a panel that spans the screen.
    bool overGui = false;

    static void describe(TypeBuilder<Canvas>& t) {
        t.field("referenceResolution", &Canvas::referenceResolution).field("overGui", &Canvas::overGui);
    }
};

}  // namespace host
