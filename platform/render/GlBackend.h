#pragma once

#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/AtlasText.h"
#include "platform/render/FrameDrawData.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/ViewKey.h"

namespace host {
class Texture2D;
}

namespace host::render {

struct Affine2D;
struct Draw2D;
class GlContext;
class GlyphAtlas;

/// OpenGL ES 3.0 (Mesa's llvmpipe where there is no GPU): the 3D view with a depth buffer and
/// per-face light, the 2D layers as quads shaded per pixel, text from the build's
/// signed-distance-field glyph atlas. The context comes from a `GlContext`: headless (the
/// picture in a framebuffer object of its own, no display needed), a window's (the same, copied
/// into the window) or a canvas's (into its default framebuffer, through a multisampled one of
/// the canvas's format with samples). Only what OpenGL ES 3.0 and WebGL 2 both have is used.
class GlBackend : public RenderBackend {
public:
    struct Settings {
        /// Samples per pixel for smooth edges; 0 or 1 for none (on llvmpipe 4 costs 3.5 to 4.5
        /// times a frame).
        int samples = 0;
    };

    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    /// Loads the shaders and the glyph atlas into `context` (a headless one when null); null
    /// with the reason.
    static std::unique_ptr<GlBackend> open(const Settings& settings, const std::string& atlasFile,
                                           std::shared_ptr<GlContext> context, std::string& error);

    TextMeasure& measure() override;
    bool draw(const FrameDrawData& frame, std::string& error) override;
    /// Reads the picture back from the GPU the first time it is asked for after a draw.
    const unsigned char* pixels() const override;
    int stride() const override { return width_ * 4; }
    bool showOnSurface(int x, int y, int width, int height, int surfaceHeight) override;

private:
    struct Context;
    struct LayerVertex {
        float x, y, u, v;
        float shape[4];
        float style[4];
        float color[4];
    };
    struct Batch {
        int first = 0;
        int count = 0;
        unsigned texture = 0;
        bool clip = false;
        int program = 0;
        bool blend = true;
        int clipRect[4] = {0, 0, 0, 0};
        // The screen bounds of its quads (left, top, right, bottom), and the draw it joins.
        float bounds[4] = {kNoBounds, kNoBounds, -kNoBounds, -kNoBounds};
        int draw = -1;
        bool sameState(const Batch& other) const;
        bool overlaps(const Batch& other) const;
    };
    static constexpr float kNoBounds = 1e30f;
    struct Instance {
        float model[16];
        float scale[4];
        float color[4];
        float normal[12];  // the normal matrix's columns, each padded to four
    };
    struct TextureEntry {
        std::weak_ptr<const Texture2D> texture;
        const Texture2D* key = nullptr;
        unsigned id = 0;
    };

    GlBackend(const Settings& settings, std::shared_ptr<GlContext> context);
    /// Whether the frames end in the surface's default framebuffer (resolved into it from samples).
    bool toSurface() const;
    bool init(std::string& error);
    bool resize(int width, int height, std::string& error);
    /// The clear, the sky and the solids; `keep`: copied for the frames after it.
    void drawView(const FrameDrawData& frame, bool keep);
    /// The kept 3D view put back where the last frame's layers were drawn over it, or whole.
    void restoreView(bool lastLayersKnown);
    /// The screen box (left, top, right, bottom) of a quad's corners; all of the plane when a
    /// corner is not finite.
    static void screenBox(const Vec2* corners, float box[4]);
    /// Grows `bounds` to take in `box`.
    static void growBounds(float bounds[4], const float box[4]);
    /// Notes the cells of the layer grid that a quad's screen box touches.
    void markDrawn(const float box[4]);
    void drawScene(const FrameDrawData& frame);
    void addLayerStep(const FrameDrawData& frame, const Draw2D& step);
    void flushLayer();
    /// Gathers the batches into as few draws as keep every pixel's steps in their order.
    void gatherDraws();
    void quad(const Affine2D& m, const Rect& bounds, const float shape[4], const float style[4], const Vec4 colors[4],
              const Vec2* uv = nullptr);
    void useBatch(int program, unsigned texture, bool clip, const int* clipRect, bool blend = true);
    /// A fill of one colour per corner over a screen rectangle, without per-pixel shading.
    void flatQuad(const Rect& r, const Vec4 colors[4]);
    unsigned textureOf(const std::shared_ptr<const Texture2D>& texture);

    Settings settings_;
    std::shared_ptr<GlContext> context_;
    std::unique_ptr<Context> gl_;
    bool initialised_ = false;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::unique_ptr<AtlasText> text_;
    int width_ = 0;
    int height_ = 0;
    std::vector<LayerVertex> vertices_;
    std::vector<Batch> batches_;
    // The batches gathered into draws, and their vertices in the draws' order.
    std::vector<Batch> draws_;
    std::vector<LayerVertex> drawVertices_;
    std::vector<Instance> instances_[3];
    std::vector<float> grid_;
    std::vector<TextureEntry> textures_;
    std::vector<GlyphQuad> glyphs_;
    mutable std::vector<unsigned char> pixels_;
    mutable bool readBack_ = false;
    bool sceneKept_ = false;
    // The cells (kCell pixels square) that this frame's layers and the last frame's drew in:
    // outside those the picture is still the kept view, which needs no copy.
    static constexpr int kCell = 32;
    std::vector<unsigned char> drawnCells_;
    std::vector<unsigned char> lastDrawnCells_;
    int cellColumns_ = 0;
    int cellRows_ = 0;
    bool marking_ = false;
    // Whether the picture holds exactly the last frame's, view and layers as noted.
    bool lastLayersKnown_ = false;
    struct Area {
        int x0, y0, x1, y1;
    };
    std::vector<Area> areas_;
    // The last view drawn, when it had a camera.
    ViewKey lastView_;
    // What the layer programs' uniforms were last set to.
    bool layerUniformsSet_ = false;
    float layerFlip_ = 1.0f;
    int layerWidth_ = 0;
    int layerHeight_ = 0;
};

}  // namespace host::render
