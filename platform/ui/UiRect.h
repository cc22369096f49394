#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

namespace host {

/// Where a retained-UI object sits in its parent's rectangle, in canvas units with y up.
/// An Image on the object carries these values itself and takes precedence.
class UiRect : public Component {
public:
    /// Fractions of the parent rectangle (0..1 on each axis); equal anchors give a fixed size.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// Fraction of the object's own rectangle that the anchored position places.
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    /// How much larger the rectangle is than the span between its anchors.
    Vec2 sizeDelta{100.0f, 100.0f};

    static void describe(TypeBuilder<UiRect>& t) {
        t.field("anchorMin", &UiRect::anchorMin)
            .field("anchorMax", &UiRect::anchorMax)
            .field("pivot", &UiRect::pivot)
            .field("anchoredPosition", &UiRect::anchoredPosition)
            .field("sizeDelta", &UiRect::sizeDelta);
    }
};

}  // namespace host
