#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"
#include "platform/ui/UiFieldCodecs.h"

namespace host {

class Texture2D;

/// A retained-UI image with the rectangle it is drawn in. The size delta is the amount by which
/// the rectangle exceeds the span between its anchors: its width and height when they coincide.
class Image : public Component {
public:
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 size) { sizeDelta_ = size; }

    // Kept for the layout; nothing here reads them.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    std::shared_ptr<const Texture2D> sprite;
    /// Fill colour, or the tint of the sprite.
    Color color;
    /// Rounded corners, in canvas units.
    float cornerRadius = 0.0f;

    static void describe(TypeBuilder<Image>& t);

private:
    Vec2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace host
