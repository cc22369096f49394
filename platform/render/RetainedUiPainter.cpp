/*
 * Turns laid-out UI nodes into draw commands for a frame. paint() builds the layout and emits the
 * nodes that lie below the immediate-mode GUI; paintOverGui() later walks the same stored layout
 * for the rest, so it has to follow paint(). Both hand each node to paintNode(), which stacks
 * image, control, selection ring and label in that order, because later commands cover earlier
 * ones. Sizes written as constants are multiplied by the node's scale.
 */
#include "platform/render/RetainedUiPainter.h"

#include <algorithm>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/FrameDrawData.h"
#include "platform/resources/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace host::render {

namespace {
const Vec4 kAccent{0.20f, 0.52f, 0.95f, 1.0f};
const Vec4 kFocusRing{1.0f, 0.82f, 0.30f, 1.0f};
const Vec4 kFieldFace{0.96f, 0.97f, 0.99f, 1.0f};
const Vec4 kFieldText{0.10f, 0.11f, 0.14f, 1.0f};
const Affine2D kScreen{};

// Darkens the colour only; alpha is kept so that a pressed or disabled button does not turn
// see-through.
Vec4 scaled(Vec4 c, float f) { return Vec4(c.r * f, c.g * f, c.b * f, c.a); }

/// A texture the backends can draw: pixels of the size it says.
bool drawable(const std::shared_ptr<const Texture2D>& t) {
    // Four bytes per pixel are expected. A texture whose data does not match its stated size is
    // refused, and the caller falls back to a plain coloured rectangle.
    return t && t->width() > 0 && t->height() > 0 &&
           t->pixels().size() == static_cast<std::size_t>(t->width()) * t->height() * 4;
}
}  // namespace

TextLook RetainedUiPainter::lookOf(const Text& label, float scale) {
    TextLook look;
    look.size = static_cast<float>(label.fontSize) * scale;
    look.color = label.color.rgba;
    look.alignment = label.alignment;
    look.bold = label.bold;
    look.wrap = true;
    look.fit = true;
    return look;
}

void RetainedUiPainter::paint(FrameDrawData& frame, World& world, TextMeasure& measure) {
    for (const UiNode& node : layout_.build(world))
        if (!node.overGui) paintNode(frame, node, measure);
}

void RetainedUiPainter::paintOverGui(FrameDrawData& frame, TextMeasure& measure) {
    for (const UiNode& node : layout_.nodes())
        if (node.overGui) paintNode(frame, node, measure);
}

void RetainedUiPainter::paintNode(FrameDrawData& frame, const UiNode& node, TextMeasure& measure) {
    const GameObject& o = *node.object;
    const Rect& r = node.rect;
    const float s = node.scale;

    if (const auto* image = o.getComponent<Image>(); image != nullptr && image->enabled()) {
        // A sprite takes only the alpha of the image's colour; the red, green and blue count only
        // for the plain rectangle.
        if (drawable(image->sprite)) {
            frame.image(kScreen, image->sprite, r, image->color.rgba.a);
        } else {
            frame.fillRounded(kScreen, r, image->cornerRadius * s, image->color.rgba);
        }
    }
    const auto* selectable = o.getComponent<Selectable>();
    const bool live = selectable != nullptr && selectable->isActiveAndEnabled();
    // Capped at half the height: at scale 1 a control 12 high gets 6 instead of 10.
    const float radius = std::min(10.0f * s, r.height * 0.5f);
    if (const auto* button = dynamic_cast<const Button*>(selectable)) {
        // Pressed is tested first, so it wins over the dimmed look of a control that is not live.
        const Vec4 face = button->isPressed() ? scaled(button->color.rgba, 0.72f)
                          : live              ? button->color.rgba
                                              : scaled(button->color.rgba, 0.5f);
        // The shadow is the same shape 2 units lower and must come before the face that covers
        // most of it.
        frame.fillRounded(kScreen, Rect{r.x, r.y + 2.0f * s, r.width, r.height}, radius, Vec4(0.0f, 0.0f, 0.0f, 0.25f));
        frame.fillRounded(kScreen, r, radius, face);
    } else if (const auto* toggle = dynamic_cast<const Toggle*>(selectable)) {
        // The box is square and centred vertically: at scale 1 in a row 40 high it is 26 wide and
        // starts 7 down.
        const float side = std::min(r.height, 26.0f * s);
        const Rect box{r.x + 2.0f * s, r.y + (r.height - side) * 0.5f, side, side};
        if (toggle->isPressed()) frame.fillRounded(kScreen, r, radius, Vec4(1.0f, 1.0f, 1.0f, 0.08f));
        frame.checkBox(kScreen, box, toggle->isOn(), kAccent);
    } else if (const auto* field = dynamic_cast<const InputField*>(selectable)) {
        frame.fillRounded(kScreen, r, 6.0f * s, kFieldFace);
        frame.strokeRounded(kScreen, r, 6.0f * s, std::max(1.0f, 2.0f * s),
                            field->isFocused() ? kAccent : Vec4(0.55f, 0.58f, 0.64f, 1.0f));
        const float size = std::max(6.0f, r.height * 0.5f);
        const float pad = 10.0f * s;
        // A field narrower than its two paddings gets an inner width of zero, not a negative one.
        const Rect inner{r.x + pad, r.y, std::max(0.0f, r.width - 2.0f * pad), r.height};
        TextLook look;
        look.size = size;
        look.color = kFieldText;
        look.alignment = TextAnchor::MiddleLeft;
        look.clip = true;
        frame.addText(kScreen, inner, field->text(), look);
        if (field->isFocused()) {
            // caret() is used as a byte offset into the text. The part before it is measured at
            // the same size as the text drawn above, or the caret would drift from the letters.
            const std::string_view beforeCaret = std::string_view(field->text()).substr(0, field->caret());
            // Text longer than the field is clipped, so the caret is held near the inner right
            // edge: with a width of 200 at scale 1 it goes no further than 191.
            const float x = inner.x + std::min(inner.width, measure.width(beforeCaret, size)) + 1.0f;
            frame.fillRect(kScreen, Rect{x, r.y + r.height * 0.22f, std::max(1.0f, 2.0f * s), r.height * 0.56f},
                           kAccent);
        }
    }
    if (selectable != nullptr && live && selectable->isSelected() &&
        dynamic_cast<const Toggle*>(selectable) == nullptr) {
        // The corner radius grows by the same amount as the rectangle, which keeps the gap between
        // control and ring even.
        const float grow = 3.0f * s;
        frame.strokeRounded(kScreen, Rect{r.x - grow, r.y - grow, r.width + 2.0f * grow, r.height + 2.0f * grow},
                            radius + grow, std::max(1.0f, 2.0f * s), kFocusRing);
    }
    // Drawn last so that a label on the same object as a button shows on top of its face.
    if (const auto* label = o.getComponent<Text>();
        label != nullptr && label->enabled() && (developerLabels_ || !label->developerLabel)) {
        frame.addText(kScreen, r, label->shown(), lookOf(*label, s));
    }
}

}  // namespace host::render
