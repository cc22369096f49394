#include "platform/render/GuiPainter.h"

#include <cairo.h>

#include <algorithm>
#include <string_view>

#include "platform/gui/KeyboardLayout.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/render/Paint.h"
#include "platform/render/TextPainter.h"
#include "platform/render/TextureCache.h"
#include "platform/text/Utf8.h"

namespace host::render {

namespace {

const Vec4 kBoxFace{0.06f, 0.07f, 0.10f, 0.72f};
const Vec4 kButtonFace{0.24f, 0.27f, 0.34f, 0.92f};
const Vec4 kButtonEdge{1.0f, 1.0f, 1.0f, 0.18f};
const Vec4 kFieldFace{0.04f, 0.05f, 0.07f, 0.80f};
const Vec4 kFieldEdge{0.70f, 0.73f, 0.80f, 0.9f};
const Vec4 kAccent{0.20f, 0.52f, 0.95f, 1.0f};

TextLook lookOf(const GuiStyle& style) {
    TextLook look;
    look.size = static_cast<float>(style.effectiveFontSize());
    look.color = style.color;
    look.alignment = style.alignment;
    look.wrap = style.wordWrap;
    look.padding = style.padding;
    look.clip = true;
    return look;
}

void setMatrix(cairo_t* cr, const Mat4& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]);
    cairo_set_matrix(cr, &cm);
}

}  // namespace

void GuiPainter::draw(cairo_t* cr, const std::vector<DrawCommand>& list) {
    for (const DrawCommand& cmd : list) {
        cairo_save(cr);
        setMatrix(cr, cmd.matrix);
        drawCommand(cr, cmd);
        cairo_restore(cr);
    }
}

void GuiPainter::drawCommand(cairo_t* cr, const DrawCommand& cmd) {
    const Rect& r = cmd.rect;
    TextLook look = lookOf(cmd.style);
    switch (cmd.kind) {
        case DrawKind::Label: text_.draw(cr, r, cmd.text, look); return;
        case DrawKind::Texture: drawSurface(cr, textures_.surface(cmd.texture), r); return;
        case DrawKind::Box:
            fillRounded(cr, r, 6.0f, kBoxFace);
            text_.draw(cr, r, cmd.text, look);
            return;
        case DrawKind::Button:
            fillRounded(cr, r, 5.0f, kButtonFace);
            strokeRounded(cr, r, 5.0f, 1.0f, kButtonEdge);
            text_.draw(cr, r, cmd.text, look);
            return;
        case DrawKind::Toggle: {
            const float side = std::min(r.height - 2.0f, 16.0f);
            const Rect box{r.x + 1.0f, r.y + (r.height - side) * 0.5f, side, side};
            drawCheckBox(cr, box, cmd.on, kAccent);
            const float shift = side + 6.0f;
            text_.draw(cr, Rect{r.x + shift, r.y, r.width - shift, r.height}, cmd.text, look);
            return;
        }
        case DrawKind::TextField: {
            fillRounded(cr, r, 4.0f, kFieldFace);
            strokeRounded(cr, r, 4.0f, 1.0f, cmd.on ? kAccent : kFieldEdge);
            text_.draw(cr, r, cmd.text, look);
            if (cmd.on) {
                const float inner = r.width - 2.0f * look.padding;
                const float w = std::min(inner, text_.width(cr, cmd.text, look.size));
                // After the text, wherever the style's alignment put it.
                const TextAnchor a = look.alignment;
                const bool left =
                    a == TextAnchor::UpperLeft || a == TextAnchor::MiddleLeft || a == TextAnchor::LowerLeft;
                const bool right =
                    a == TextAnchor::UpperRight || a == TextAnchor::MiddleRight || a == TextAnchor::LowerRight;
                const float x = (left    ? r.x + look.padding + w
                                 : right ? r.x + r.width - look.padding
                                         : r.x + (r.width + w) * 0.5f) +
                                1.0f;
                cairo_set_source_rgba(cr, look.color.r, look.color.g, look.color.b, look.color.a);
                cairo_rectangle(cr, x, r.y + r.height * 0.2, 1.5, r.height * 0.6);
                cairo_fill(cr);
            }
            return;
        }
    }
}

void GuiPainter::drawKeyboard(cairo_t* cr, const TouchScreenKeyboard& keyboard, int width, int height) {
    const KeyboardLayout layout(static_cast<float>(width), static_cast<float>(height));
    const Rect& panel = layout.panel();
    const float unit = layout.unit();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, 0.13f, 0.14f, 0.17f, 0.97f);
    cairo_rectangle(cr, panel.x, panel.y, panel.width, panel.height);
    cairo_fill(cr);

    // The line being typed, with its caret.
    const Rect& line = layout.line();
    fillRounded(cr, line, unit * 0.2f, Vec4(0.97f, 0.97f, 0.98f, 1.0f));
    TextLook look;
    look.size = unit * 0.45f;
    look.color = Vec4(0.08f, 0.09f, 0.11f, 1.0f);
    look.alignment = TextAnchor::MiddleLeft;
    look.padding = unit * 0.25f;
    look.clip = true;
    text_.draw(cr, line, keyboard.text(), look);
    const std::string_view beforeCaret = std::string_view(keyboard.text()).substr(0, keyboard.caret());
    const float caretX = line.x + look.padding + text_.width(cr, beforeCaret, look.size) + 1.0f;
    cairo_set_source_rgb(cr, kAccent.r, kAccent.g, kAccent.b);
    cairo_rectangle(cr, std::min(caretX, line.x + line.width - 3.0f), line.y + line.height * 0.2, 2.0,
                    line.height * 0.6);
    cairo_fill(cr);

    const auto keys = layout.keys();
    TextLook cap;
    cap.alignment = TextAnchor::MiddleCenter;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeyboardKey& key = keys[i];
        const bool done = key.action == KeyboardKey::Action::Done;
        const bool held = static_cast<int>(i) == keyboard.heldKey();
        const Vec4 face = done ? kAccent : Vec4(0.30f, 0.32f, 0.37f, 1.0f);
        fillRounded(cr, key.rect, 5.0f, held ? Vec4(face.r * 0.7f, face.g * 0.7f, face.b * 0.7f, 1.0f) : face);
        // A word on a cap ("space") is smaller and quieter than a letter.
        const bool word = !done && utf8::length(key.label) > 1;
        cap.size = key.rect.height * (word ? 0.32f : 0.42f);
        cap.color = word ? Vec4(0.72f, 0.74f, 0.78f, 1.0f) : Vec4(0.92f, 0.93f, 0.95f, 1.0f);
        cap.bold = done;
        text_.draw(cr, key.rect, key.label, cap);
    }
    cairo_restore(cr);
}

}  // namespace host::render
