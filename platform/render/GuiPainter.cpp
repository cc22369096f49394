/*
 * Turns GUI draw commands and the on-screen keyboard into shapes, images and text queued on the
 * frame. Each command is handled alone: its matrix becomes the transform, its style the text look,
 * and its kind picks what is queued, face first, then edge, then text. The text measure serves
 * just to place carets, so its widths must agree with the text as drawn. The keyboard is laid out
 * from the frame's size on each call.
 */
#include "platform/render/GuiPainter.h"

#include <string>

#include "platform/locale/Localization.h"

#include <algorithm>
#include <string_view>

#include "platform/gui/KeyboardLayout.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/render/FrameDrawData.h"
#include "platform/resources/Texture2D.h"
#include "platform/text/Utf8.h"

namespace host::render {

namespace {

const Vec4 kBoxFace{0.06f, 0.07f, 0.10f, 0.72f};
const Vec4 kButtonFace{0.24f, 0.27f, 0.34f, 0.92f};
const Vec4 kButtonEdge{1.0f, 1.0f, 1.0f, 0.18f};
const Vec4 kFieldFace{0.04f, 0.05f, 0.07f, 0.80f};
const Vec4 kFieldEdge{0.70f, 0.73f, 0.80f, 0.9f};
const Vec4 kAccent{0.20f, 0.52f, 0.95f, 1.0f};
const Vec4 kKeyFace{0.30f, 0.32f, 0.37f, 1.0f};
const Affine2D kScreen{};

TextLook styleLook(const GuiStyle& style) {
    TextLook look;
    look.size = static_cast<float>(style.effectiveFontSize());
    look.color = style.color;
    look.alignment = style.alignment;
    look.wrap = style.wordWrap;
    look.padding = style.padding;
    look.clip = true;
    look.fit = true;
    return look;
}

// True when the texture exists, has an area and holds exactly four bytes per pixel; a 2x3 texture
// needs 24. Commands with other textures draw nothing.
bool drawable(const std::shared_ptr<const Texture2D>& t) {
    return t && t->width() > 0 && t->height() > 0 &&
           t->pixels().size() == static_cast<std::size_t>(t->width()) * t->height() * 4;
}

}  // namespace

// Turning fit off for text fields also keeps the caret right, since paintCommand measures the text
// at look.size.
TextLook GuiPainter::lookOf(const DrawCommand& cmd) {
    TextLook look = styleLook(cmd.style);
    // Typed text is shown as typed, at its size.
    if (cmd.kind == DrawKind::TextField) look.fit = false;
    return look;
}

// For a toggle, the part right of its check box; otherwise the whole rectangle. A toggle 20 high
// has a box side of min(18, 16) = 16, so its text starts 22 in and is 22 narrower. The side must
// stay the same formula as in paintCommand, or text and box drift apart.
Rect GuiPainter::textRect(const DrawCommand& cmd) {
    const Rect& r = cmd.rect;
    if (cmd.kind != DrawKind::Toggle) return r;
    const float side = std::min(r.height - 2.0f, 16.0f);
    const float shift = side + 6.0f;
    return Rect{r.x + shift, r.y, r.width - shift, r.height};
}

void GuiPainter::paint(FrameDrawData& frame, const std::vector<DrawCommand>& list, TextMeasure& measure) {
    for (const DrawCommand& cmd : list) paintCommand(frame, cmd, measure);
}

void GuiPainter::paintCommand(FrameDrawData& frame, const DrawCommand& cmd, TextMeasure& measure) {
    const Rect& r = cmd.rect;
    const Affine2D m = Affine2D::of(cmd.matrix);
    const TextLook look = lookOf(cmd);
    switch (cmd.kind) {
        case DrawKind::Label: frame.addText(m, r, cmd.text, look); return;
        case DrawKind::Texture:
            if (drawable(cmd.texture)) frame.image(m, cmd.texture, r, 1.0f);
            return;
        case DrawKind::Box:
            frame.fillRounded(m, r, 6.0f, kBoxFace);
            frame.addText(m, r, cmd.text, look);
            return;
        case DrawKind::Button:
            frame.fillRounded(m, r, 5.0f, kButtonFace);
            frame.strokeRounded(m, r, 5.0f, 1.0f, kButtonEdge);
            frame.addText(m, r, cmd.text, look);
            return;
        case DrawKind::Toggle: {
            const float side = std::min(r.height - 2.0f, 16.0f);
            // Centred vertically: in a toggle 30 high the 16 pixel box starts 7 down. It sits 1 in
            // from the left, which leaves 5 before the text.
            const Rect box{r.x + 1.0f, r.y + (r.height - side) * 0.5f, side, side};
            frame.checkBox(m, box, cmd.on, kAccent);
            frame.addText(m, textRect(cmd), cmd.text, look);
            return;
        }
        case DrawKind::TextField: {
            frame.fillRounded(m, r, 4.0f, kFieldFace);
            frame.strokeRounded(m, r, 4.0f, 1.0f, cmd.on ? kAccent : kFieldEdge);
            frame.addText(m, r, cmd.text, look);
            // For a text field, on gives both the accent edge and the caret; for a toggle it is
            // the checked state.
            if (cmd.on) {
                const float inner = r.width - 2.0f * look.padding;
                // Capped at the space between the paddings, so text longer than the field leaves
                // the caret at its right end.
                const float w = std::min(inner, measure.width(cmd.text, look.size));
                // After the text, wherever the style's alignment put it.
                const TextAnchor a = look.alignment;
                // With x 10, width 200, padding 4 and text 50 wide, the caret is at 65 for left,
                // 207 for right and 136 for centred text. Once the text fills the field, all three
                // give 207.
                const float x = (alignedLeft(a)    ? r.x + look.padding + w
                                 : alignedRight(a) ? r.x + r.width - look.padding
                                                   : r.x + (r.width + w) * 0.5f) +
                                1.0f;
                frame.fillRect(m, Rect{x, r.y + r.height * 0.2f, 1.5f, r.height * 0.6f}, look.color);
            }
            return;
        }
    }
}

void GuiPainter::paintKeyboard(FrameDrawData& frame, const TouchScreenKeyboard& keyboard, TextMeasure& measure,
                               const Localization* language) {
    const KeyboardLayout layout(static_cast<float>(frame.width), static_cast<float>(frame.height));
    const float unit = layout.unit();
    frame.fillRect(kScreen, layout.panel(), Vec4(0.13f, 0.14f, 0.17f, 0.97f));

    // The line being typed, with its caret.
    const Rect& line = layout.line();
    frame.fillRounded(kScreen, line, unit * 0.2f, Vec4(0.97f, 0.97f, 0.98f, 1.0f));
    TextLook look;
    look.size = unit * 0.45f;
    look.color = Vec4(0.08f, 0.09f, 0.11f, 1.0f);
    look.alignment = TextAnchor::MiddleLeft;
    look.padding = unit * 0.25f;
    look.clip = true;
    frame.addText(kScreen, line, keyboard.text(), look);
    // The caret counts bytes of the text here, so it has to fall between whole UTF-8 characters
    // for the width to be right.
    const std::string_view beforeCaret = std::string_view(keyboard.text()).substr(0, keyboard.caret());
    const float caretX = line.x + look.padding + measure.width(beforeCaret, look.size) + 1.0f;
    frame.fillRect(
        kScreen,
        Rect{std::min(caretX, line.x + line.width - 3.0f), line.y + line.height * 0.2f, 2.0f, line.height * 0.6f},
        kAccent);

    const auto keys = layout.keys();
    TextLook cap;
    cap.alignment = TextAnchor::MiddleCenter;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeyboardKey& key = keys[i];
        const bool done = key.action == KeyboardKey::Action::Done;
        const Vec4 face = done ? kAccent : kKeyFace;
        // The held key is an index into this layout's keys, so it relies on their order; a
        // negative one matches no key.
        const bool held = static_cast<int>(i) == keyboard.heldKey();
        frame.fillRounded(kScreen, key.rect, 5.0f,
                          held ? Vec4(face.r * 0.7f, face.g * 0.7f, face.b * 0.7f, 1.0f) : face);
        // A word on a cap ("space") is smaller and quieter than a letter.
        const bool word = !done && utf8::length(key.label) > 1;
        // The Done key is not counted as a word, so it keeps the letters' size and colour, but is
        // bold and fitted to its cap as words are.
        cap.size = key.rect.height * (word ? 0.32f : 0.42f);
        cap.color = word ? Vec4(0.72f, 0.74f, 0.78f, 1.0f) : Vec4(0.92f, 0.93f, 0.95f, 1.0f);
        cap.bold = done;
        cap.fit = word || done;
        // The words on the caps in the player's language (their labels are literals, so end in a
        // NUL); letters are the letters typed.
        const std::string_view label =
            language != nullptr && (word || done) ? language->text(key.label.data()) : key.label;
        frame.addText(kScreen, key.rect, label, cap);
    }
}

}  // namespace host::render
