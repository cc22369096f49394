#include "platform/render/GuiPainter.h"

#include <cairo.h>

#include <algorithm>
#include <string_view>

#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/render/Paint.h"
#include "platform/render/TextPainter.h"
#include "platform/render/TextureCache.h"

namespace host::render {

namespace {

const Vec4 kBoxFace{0.06f, 0.07f, 0.10f, 0.72f};
const Vec4 kButtonFace{0.24f, 0.27f, 0.34f, 0.92f};
const Vec4 kButtonEdge{1.0f, 1.0f, 1.0f, 0.18f};
const Vec4 kFieldFace{0.04f, 0.05f, 0.07f, 0.80f};
const Vec4 kFieldEdge{0.70f, 0.73f, 0.80f, 0.9f};
const Vec4 kAccent{0.20f, 0.52f, 0.95f, 1.0f};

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

void setMatrix(cairo_t* cr, const Mat4& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]);
    cairo_set_matrix(cr, &cm);
}

}  // namespace

TextLook GuiPainter::lookOf(const DrawCommand& cmd) {
    TextLook look = styleLook(cmd.style);
    // Typed text is shown as typed, at its size.
    if (cmd.kind == DrawKind::TextField) look.fit = false;
    return look;
}

Rect GuiPainter::textRect(const DrawCommand& cmd) {
    const Rect& r = cmd.rect;
    if (cmd.kind != DrawKind::Toggle) return r;
    const float side = std::min(r.height - 2.0f, 16.0f);
    const float shift = side + 6.0f;
    return Rect{r.x + shift, r.y, r.width - shift, r.height};
}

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
    const TextLook look = lookOf(cmd);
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
            text_.draw(cr, textRect(cmd), cmd.text, look);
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

void GuiPainter::drawKeyboard(cairo_t* cr, const TouchScreenKeyboard& keyboard, int width, int height,
                              std::string_view doneLabel) {
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const float panelH = std::min(h * 0.42f, w * 0.5f);
    const float unit = panelH / 5.0f;
    const Rect panel{0.0f, h - panelH, w, panelH};
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, 0.13f, 0.14f, 0.17f, 0.97f);
    cairo_rectangle(cr, panel.x, panel.y, panel.width, panel.height);
    cairo_fill(cr);

    // The line being typed, with its caret.
    const float pad = unit * 0.25f;
    const Rect line{pad, panel.y + pad, w - 2.0f * pad, unit * 0.9f};
    fillRounded(cr, line, unit * 0.2f, Vec4(0.97f, 0.97f, 0.98f, 1.0f));
    TextLook look;
    look.size = unit * 0.45f;
    look.color = Vec4(0.08f, 0.09f, 0.11f, 1.0f);
    look.alignment = TextAnchor::MiddleLeft;
    look.padding = unit * 0.25f;
    look.clip = true;
    text_.draw(cr, line, keyboard.text(), look);
    const float caretX = line.x + look.padding + text_.width(cr, keyboard.text(), look.size) + 1.0f;
    cairo_set_source_rgb(cr, kAccent.r, kAccent.g, kAccent.b);
    cairo_rectangle(cr, std::min(caretX, line.x + line.width - 3.0f), line.y + line.height * 0.2, 2.0,
                    line.height * 0.6);
    cairo_fill(cr);

    // Key caps, for the look of a phone keyboard.
    static constexpr std::string_view kRows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const float rowsTop = line.y + line.height + pad;
    const float keyH = (panel.y + panelH - pad - rowsTop) / 4.0f;
    const float keyW = (w - 2.0f * pad) / 10.0f;
    TextLook cap;
    cap.size = keyH * 0.42f;
    cap.color = Vec4(0.92f, 0.93f, 0.95f, 1.0f);
    cap.alignment = TextAnchor::MiddleCenter;
    char letter[2] = {0, 0};
    for (int row = 0; row < 3; ++row) {
        const std::string_view keys = kRows[row];
        const float x0 = (w - keyW * static_cast<float>(keys.size())) * 0.5f;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const Rect key{x0 + keyW * static_cast<float>(k) + 2.0f, rowsTop + keyH * static_cast<float>(row) + 2.0f,
                           keyW - 4.0f, keyH - 4.0f};
            fillRounded(cr, key, 5.0f, Vec4(0.30f, 0.32f, 0.37f, 1.0f));
            letter[0] = keys[k];
            text_.draw(cr, key, std::string_view(letter, 1), cap);
        }
    }
    const float bottom = rowsTop + keyH * 3.0f + 2.0f;
    const Rect space{pad + keyW * 2.0f, bottom, keyW * 5.5f, keyH - 4.0f};
    fillRounded(cr, space, 5.0f, Vec4(0.30f, 0.32f, 0.37f, 1.0f));
    const Rect done{pad + keyW * 8.0f, bottom, keyW * 2.0f - 4.0f, keyH - 4.0f};
    fillRounded(cr, done, 5.0f, kAccent);
    cap.bold = true;
    cap.fit = true;
    text_.draw(cr, done, doneLabel, cap);
    cairo_restore(cr);
}

}  // namespace host::render
