#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/CameraView.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextLook.h"

namespace host {
class Texture2D;
}

namespace host::render {

/// A 2D affine map (x' = a x + c y + tx, y' = b x + d y + ty), as the GUI matrix acts on the
/// screen plane.
struct Affine2D {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
    static Affine2D of(const Mat4& m) { return {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]}; }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool operator==(const Affine2D&) const = default;
};

/// One solid of the 3D view: its kind and dimensions in its own axes, its object's
/// local-to-world matrix and its colour.
struct ShapeDraw {
    ShapeKind kind = ShapeKind::Box;
    Mat4 model{1.0f};
    /// Box: width, height, depth; quad: width and height.
    Vec3 size{1.0f};
    /// Sphere and capsule.
    float radius = 0.5f;
    /// Capsule: half the length of its straight part.
    float halfCylinder = 0.0f;
    Vec4 color{1.0f};
    bool operator==(const ShapeDraw&) const = default;
};

/// One step of the 2D layers, in screen pixels after its matrix.
struct Draw2D {
    enum class Kind : std::uint8_t {
        Paint,            // the whole screen in `color`
        FillRect,         // `rect` in `color`
        FillRounded,      // `rect` with corners of `radius`
        StrokeRounded,    // a border of `lineWidth` inside `rect`
        GradientRounded,  // `color` at the top-left corner to `color2` at the bottom-right
        Image,            // `texture` stretched into `rect`, `color.a` its opacity
        Lines,            // `points[0..count)`, joined (`joined`) or in separate pairs
        Text,             // text set in `rect` with `look`
    };
    Kind kind = Kind::FillRect;
    Affine2D matrix;
    Rect rect;
    float radius = 0.0f;
    float lineWidth = 1.0f;
    Vec4 color{1.0f};
    Vec4 color2{1.0f};
    std::array<Vec2, 4> points{};
    int count = 0;
    bool joined = false;
    std::shared_ptr<const Texture2D> texture;
    TextLook look;
    std::uint32_t textOffset = 0;
    std::uint32_t textLength = 0;
};

/// Everything one frame shows, produced once from the world and drawn by any backend: the
/// 3D view's solids seen from the main camera, then the 2D layers back to front (the retained
/// UI, the immediate-mode GUI's draw list, the on-screen keyboard, an interstitial).
class FrameDrawData {
public:
    FrameDrawData() {
        shapes.reserve(1024);
        layer.reserve(512);
        text_.reserve(8192);
    }

    void clear() {
        shapes.clear();
        layer.clear();
        text_.clear();
        hasCamera = false;
    }
    /// The text of a Text step.
    std::string_view text(const Draw2D& d) const { return std::string_view(text_).substr(d.textOffset, d.textLength); }
    Draw2D& add(Draw2D::Kind kind, const Affine2D& matrix, const Rect& rect = {}, Vec4 color = Vec4(1.0f)) {
        Draw2D& d = layer.emplace_back();
        d.kind = kind;
        d.matrix = matrix;
        d.rect = rect;
        d.color = color;
        return d;
    }
    void addText(const Affine2D& matrix, const Rect& rect, std::string_view text, const TextLook& look) {
        if (text.empty()) return;
        Draw2D& d = add(Draw2D::Kind::Text, matrix);
        d.rect = rect;
        d.look = look;
        d.textOffset = static_cast<std::uint32_t>(text_.size());
        d.textLength = static_cast<std::uint32_t>(text.size());
        text_.append(text);
    }

    // The painters' steps.
    void fillRect(const Affine2D& m, const Rect& r, Vec4 color) { add(Draw2D::Kind::FillRect, m, r, color); }
    void fillRounded(const Affine2D& m, const Rect& r, float radius, Vec4 color) {
        add(Draw2D::Kind::FillRounded, m, r, color).radius = radius;
    }
    void strokeRounded(const Affine2D& m, const Rect& r, float radius, float lineWidth, Vec4 color) {
        Draw2D& d = add(Draw2D::Kind::StrokeRounded, m, r, color);
        d.radius = radius;
        d.lineWidth = lineWidth;
    }
    void image(const Affine2D& m, const std::shared_ptr<const Texture2D>& texture, const Rect& r, float alpha) {
        add(Draw2D::Kind::Image, m, r, Vec4(1.0f, 1.0f, 1.0f, alpha)).texture = texture;
    }
    /// A check box with its tick when `on`.
    void checkBox(const Affine2D& m, const Rect& box, bool on, Vec4 accent) {
        const float radius = box.width * 0.2f;
        if (on) {
            fillRounded(m, box, radius, accent);
            Draw2D& d = add(Draw2D::Kind::Lines, m, box, Vec4(1.0f));
            d.lineWidth = std::max(1.5f, box.width * 0.14f);
            d.joined = true;
            d.count = 3;
            d.points = {Vec2(box.x + box.width * 0.24f, box.y + box.height * 0.52f),
                        Vec2(box.x + box.width * 0.43f, box.y + box.height * 0.72f),
                        Vec2(box.x + box.width * 0.77f, box.y + box.height * 0.3f), Vec2(0.0f)};
        } else {
            fillRounded(m, box, radius, Vec4(0.10f, 0.11f, 0.14f, 0.9f));
            strokeRounded(m, box, radius, std::max(1.0f, box.width * 0.08f), Vec4(0.75f, 0.78f, 0.84f, 1.0f));
        }
    }

    int width = 0;
    int height = 0;
    bool hasCamera = false;
    CameraView camera;
    std::vector<ShapeDraw> shapes;
    std::vector<Draw2D> layer;

private:
    std::string text_;
};

}  // namespace host::render
