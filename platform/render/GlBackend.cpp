/*
 * Draws one frame with OpenGL ES 3: a 3D view of instanced solids and a ground grid, then a 2D
 * layer of quads over it. Opening a backend loads the glyph atlas and builds programs, meshes and
 * buffers; a draw makes the context current, rebuilds the framebuffers when the size changes,
 * draws or restores the view, and turns layer steps into vertices and batches that are flushed
 * together. A view that repeats is copied aside, and later frames can put back just the cells the
 * previous layers covered. Pixels are read back on request and cached until the next draw.
 */
#include "platform/render/GlBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/FrameDrawData.h"
#include "platform/render/GlContext.h"
#include "platform/render/GlFrames.h"
#include "platform/render/GlShaders.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/SceneLighting.h"
#include "platform/resources/Texture2D.h"

namespace host::render {

namespace {

using L = SceneLighting;
constexpr float kPi = 3.14159265358979f;
// The values index the mesh arrays in Context and the instances_ lists, so the order here and the
// loops up to 3 belong together.
enum Mesh { kBoxMesh, kQuadMesh, kRoundMesh };
// A value serves three times: as the index of the layer program, as the KIND that program is
// compiled with, and as style[2] of the vertices.
enum LayerKind { kFill = 0, kBorder = 1, kImage = 2, kGlyph = 3, kLine = 4 };
// A program per kind of layer quad, so none pays per pixel for the others' shading; and one for
// plain fills.
constexpr int kLayerPrograms = 5;
// The plain fill program takes the slot after the per-kind ones, which is why the layer arrays in
// Context have kLayerPrograms + 1 entries.
constexpr int kFlatProgram = kLayerPrograms;
// More separate places than this and the kept view is put back whole.
constexpr std::size_t kMostAreas = 32;

// Eleven packed floats, 44 bytes. init() names the byte offsets 0, 12, 24 and 40 by hand, so
// moving or adding a field means changing them there too.
struct MeshVertex {
    float position[3];
    float normal[3];
    // The fourth component is the centre's own half, in the sense of the field below.
    float centre[4];
    // Which half of a round solid the corner moves with: 1 for the upper, -1 for the lower, 0 for
    // meshes that do not stretch.
    float half;
};

void addFace(std::vector<MeshVertex>& out, std::vector<unsigned short>& indices, const Vec3* corners,
             const float* halves, Vec3 normal, Vec3 centre, float centreHalf) {
    // Indices are 16 bits wide, so one mesh may hold at most 65536 vertices; beyond that the base
    // would wrap and faces would point at the wrong corners.
    const auto base = static_cast<unsigned short>(out.size());
    for (int i = 0; i < 4; ++i) {
        out.push_back(MeshVertex{{corners[i].x, corners[i].y, corners[i].z},
                                 {normal.x, normal.y, normal.z},
                                 {centre.x, centre.y, centre.z, centreHalf},
                                 halves[i]});
    }
    // Two triangles share the diagonal from corner 0 to corner 2: with a base of 4 the indices are
    // 4, 5, 6, 4, 6, 7. Corners must therefore come in order around the quad.
    for (unsigned short k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<unsigned short>(base + k));
}

/// Newell's normal of a quad, turned to agree with `outward`; `outward` itself when degenerate.
Vec3 faceNormal(const Vec3* q, Vec3 outward) {
    // Summing over all four edges still gives a normal when two corners coincide, as they do in
    // the sphere's quads at the poles; a cross product of two edges there could be zero.
    Vec3 n(0.0f);
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = q[i];
        const Vec3& b = q[(i + 1) % 4];
        n += Vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    // The test is on the squared length. The result is not normalised, so its length follows the
    // area of the quad.
    if (glm::dot(n, n) < 1e-12f) n = outward;
    if (glm::dot(n, outward) < 0.0f) n = -n;
    return n;
}

// Three axes with two signs give six faces, so 24 vertices and 36 indices. The box reaches from -1
// to 1 on each axis, which is why drawScene() scales it by half the size. A face's centre equals
// its normal here, so n is passed for both.
void boxMesh(std::vector<MeshVertex>& v, std::vector<unsigned short>& idx) {
    static const Vec3 kAxes[3] = {kRight, kUp, kForward};
    const float halves[4] = {0, 0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            const Vec3 n = kAxes[axis] * sign;
            const Vec3 u = kAxes[(axis + 1) % 3];
            const Vec3 w = kAxes[(axis + 2) % 3];
            const Vec3 q[4] = {n - u - w, n + u - w, n + u + w, n - u + w};
            addFace(v, idx, q, halves, n, n, 0.0f);
        }
    }
}

// One face from -1 to 1 in the plane z = 0, scaled by half the width and height when drawn.
void quadMesh(std::vector<MeshVertex>& v, std::vector<unsigned short>& idx) {
    const float halves[4] = {0, 0, 0, 0};
    const Vec3 q[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    addFace(v, idx, q, halves, kForward, Vec3(0.0f), 0.0f);
}

/// A unit sphere in rings, whose halves a capsule moves apart, with the band between them.
void roundMesh(std::vector<MeshVertex>& v, std::vector<unsigned short>& idx) {
    // Ring 0 is the south pole and ring kRings the north pole; segment kSegments comes round to
    // segment 0. Each call works the point out anew, so neighbouring quads agree on their shared
    // corners.
    const auto point = [](int ring, int seg) {
        const float lat = -0.5f * kPi + kPi * static_cast<float>(ring) / L::kRings;
        const float lng = 2.0f * kPi * static_cast<float>(seg) / L::kSegments;
        return Vec3(std::cos(lat) * std::cos(lng), std::sin(lat), std::cos(lat) * std::sin(lng));
    };
    for (int ring = 0; ring < L::kRings; ++ring) {
        // The split lies at the equator when kRings is even: with 8 rings, ring 4 has latitude -90
        // + 180 * 4 / 8 = 0 degrees. The band below starts from the same ring, so the two must use
        // the same split.
        const float half = ring >= L::kRings / 2 ? 1.0f : -1.0f;
        const float halves[4] = {half, half, half, half};
        for (int seg = 0; seg < L::kSegments; ++seg) {
            const Vec3 q[4] = {point(ring, seg), point(ring, seg + 1), point(ring + 1, seg + 1), point(ring + 1, seg)};
            const Vec3 centre = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
            addFace(v, idx, q, halves, faceNormal(q, centre), centre, half);
        }
    }
    const int eq = L::kRings / 2;
    const float halves[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    for (int seg = 0; seg < L::kSegments; ++seg) {
        // The lower and upper corners coincide and differ only in their halves, so the band has no
        // height until the halves move apart. For the same reason its normal is given outright,
        // level with the ground, as faceNormal() would find no area to work from.
        const Vec3 q[4] = {point(eq, seg), point(eq, seg + 1), point(eq, seg + 1), point(eq, seg)};
        const Vec3 centre = (q[0] + q[1]) * 0.5f;
        addFace(v, idx, q, halves, Vec3(centre.x, 0.0f, centre.z), centre, 0.0f);
    }
}

/// GL takes offsets into the bound buffer as pointers.
const void* bufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

// Fills `error` only on failure and leaves the shader object to the caller in both cases.
bool compile(GLuint shader, const char* source, std::string& error) {
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("a shader does not compile: ") + log;
    return false;
}

/// `shader` with "#define KIND n" after its version line; itself when `kind` is negative.
std::string withKind(const char* shader, int kind) {
    std::string source = shader;
    if (kind < 0) return source;
    // GLSL wants its version directive before anything else, so the define goes in after the first
    // line break and not at the very front.
    const std::size_t line = source.find('\n');
    source.insert(line == std::string::npos ? source.size() : line + 1, "#define KIND " + std::to_string(kind) + "\n");
    return source;
}

// Returns 0 with `error` filled when a step fails. The fragment shader is not compiled once the
// vertex shader has failed, so the message kept is that of the first failure.
GLuint program(const char* vertex, const char* fragment, std::string& error, int kind = -1) {
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    GLuint p = 0;
    const std::string vertexSource = withKind(vertex, kind);
    const std::string fragmentSource = withKind(fragment, kind);
    if (compile(vs, vertexSource.c_str(), error) && compile(fs, fragmentSource.c_str(), error)) {
        p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[1024] = {};
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            error = std::string("the shaders do not link: ") + log;
            glDeleteProgram(p);
            p = 0;
        }
    }
    // Deleting an attached shader only marks it: GL frees it together with the program. The same
    // two calls thus serve the success and the failure paths.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return p;
}

}  // namespace

// GL object names and what goes with them. Zero stands for "not made", and the glDelete calls
// ignore zero, so a set that was only partly built can still be released.
struct GlBackend::Context {
    GLuint scene = 0, grid = 0;
    // The layer's programs by kind, the plain fills' last.
    GLuint layer[kLayerPrograms + 1] = {};
    // Uniform locations belong to one program, so each layer program needs its own even though the
    // names are the same.
    GLint layerScreen[kLayerPrograms + 1] = {}, layerFlip[kLayerPrograms + 1] = {};
    GLint layerTexture[kLayerPrograms + 1] = {};
    GLint sceneViewProjection = -1, sceneCamera = -1, sceneKey = -1, sceneFill = -1, sceneLight = -1;
    GLint gridViewProjection = -1, gridColor = -1;
    GLuint meshVao[3] = {}, meshVbo[3] = {}, meshIbo[3] = {}, instanceVbo = 0;
    GLsizei meshIndices[3] = {};
    GLuint gridVao = 0, gridVbo = 0;
    GLuint layerVao = 0, layerVbo = 0;
    // Bytes allocated so far in each buffer that is refilled while drawing. They only grow; new
    // storage is made when a frame needs more.
    GLsizeiptr layerCapacity = 0, instanceCapacity = 0, gridCapacity = 0;
    GLuint atlas = 0, white = 0;
    // The frame is drawn into `framebuffer` (0: the surface's own) and, when multisampled,
    // resolved into `resolveFramebuffer` (0 again when that is the surface).
    GLuint framebuffer = 0, color = 0, depth = 0;
    // The same colour without the depth buffer, for the layers, which never test depth: llvmpipe
    // then does no work on depth tiles for them.
    GLuint layerFramebuffer = 0;
    GLuint resolveFramebuffer = 0, resolveColor = 0;
    // The 3D view of the last frame, kept while the camera and the solids stand still.
    GLuint sceneFramebuffer = 0, sceneColor = 0;
    // Whether the last resize() made a frame with samples, which then has to be resolved before it
    // can be read or shown.
    bool multisampled = false;
    // Whether glReadPixels may be asked for BGRA. pixels() turns it off for good if the driver
    // then refuses.
    bool bgra = false;

    // Needs the context current. The names are zeroed afterwards, so calling it twice is harmless,
    // and the zeros also tell draw() and restoreView() which framebuffers exist.
    void releaseFramebuffers() {
        const GLuint framebuffers[] = {framebuffer, layerFramebuffer, resolveFramebuffer, sceneFramebuffer};
        glDeleteFramebuffers(4, framebuffers);
        const GLuint renderbuffers[] = {color, depth, resolveColor, sceneColor};
        glDeleteRenderbuffers(4, renderbuffers);
        framebuffer = layerFramebuffer = resolveFramebuffer = color = depth = resolveColor = 0;
        sceneFramebuffer = sceneColor = 0;
        multisampled = false;
    }
    // Meant for the destructor: apart from the framebuffers the names are not zeroed. Textures
    // uploaded by textureOf() are not held here and are deleted separately.
    void release() {
        glDeleteProgram(scene);
        glDeleteProgram(grid);
        for (GLuint p : layer) glDeleteProgram(p);
        glDeleteVertexArrays(3, meshVao);
        glDeleteBuffers(3, meshVbo);
        glDeleteBuffers(3, meshIbo);
        const GLuint buffers[] = {instanceVbo, gridVbo, layerVbo};
        glDeleteBuffers(3, buffers);
        const GLuint arrays[] = {gridVao, layerVao};
        glDeleteVertexArrays(2, arrays);
        const GLuint textures[] = {atlas, white};
        glDeleteTextures(2, textures);
        releaseFramebuffers();
    }
};

GlBackend::GlBackend(const Settings& settings, std::shared_ptr<GlContext> context)
    : settings_(settings), context_(std::move(context)), gl_(std::make_unique<Context>()) {
    // Only memory is set aside here and no GL call is made, so the context need not be current
    // until init().
    vertices_.reserve(16384);
    drawVertices_.reserve(16384);
    batches_.reserve(256);
    draws_.reserve(256);
    for (auto& list : instances_) list.reserve(1024);
    grid_.reserve(1024);
    glyphs_.reserve(1024);
}

GlBackend::~GlBackend() {
    std::string error;
    // GL deletes act on whichever context is current, so nothing is deleted unless ours can be
    // made so. initialised_ is set before the objects are built, which lets a backend whose init()
    // failed halfway still clean up.
    if (!initialised_ || !context_->makeCurrent(error)) return;
    for (const TextureEntry& e : textures_) glDeleteTextures(1, &e.id);
    gl_->release();
}

std::unique_ptr<GlBackend> GlBackend::open(const Settings& settings, const std::string& atlasFile,
                                           std::shared_ptr<GlContext> context, std::string& error) {
    // Without a context from the caller a headless one is made, and `error` comes from that
    // attempt.
    if (!context) context = makeHeadlessGlContext(error);
    if (!context) return nullptr;
    std::unique_ptr<GlBackend> b(new GlBackend(settings, std::move(context)));
    b->atlas_ = std::make_unique<GlyphAtlas>();
    // The atlas has to be loaded before init(), which uploads its pixels as a texture.
    if (!b->atlas_->load(atlasFile, error)) return nullptr;
    b->text_ = std::make_unique<AtlasText>(*b->atlas_);
    if (!b->init(error)) return nullptr;
    return b;
}

TextMeasure& GlBackend::measure() { return *text_; }

// With samples a surface's frame is drawn into a multisampled framebuffer first, but resolving
// copies the rows as they stand (OpenGL ES turns nothing over then): it is drawn the surface's
// way up all the same.
bool GlBackend::toSurface() const { return context_->drawsToSurface(); }

// Builds everything that does not depend on the picture's size; resize() makes the rest on the
// first draw. A false return leaves the objects made so far to the destructor.
bool GlBackend::init(std::string& error) {
    Context& c = *gl_;
    if (!context_->makeCurrent(error)) return false;
    initialised_ = true;
    const auto* glExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString can give null, so the pointer is tested before the search.
    c.bgra = glExtensions != nullptr && std::strstr(glExtensions, "GL_EXT_read_format_bgra") != nullptr;

    c.scene = program(shaders::kSceneVert, shaders::kSceneFrag, error);
    if (c.scene == 0) return false;
    c.grid = program(shaders::kGridVert, shaders::kGridFrag, error);
    if (c.grid == 0) return false;
    // The loop runs through kLayerPrograms itself, since that last index is the plain fill
    // program.
    for (int k = 0; k <= kLayerPrograms; ++k) {
        c.layer[k] = k == kFlatProgram ? program(shaders::kFlatVert, shaders::kFlatFrag, error)
                                       : program(shaders::kLayerVert, shaders::kLayerFrag, error, k);
        if (c.layer[k] == 0) return false;
        // A name the program does not use gives -1, and GL ignores uniforms set at -1, so all
        // programs can be treated alike in flushLayer().
        c.layerScreen[k] = glGetUniformLocation(c.layer[k], "uScreen");
        c.layerFlip[k] = glGetUniformLocation(c.layer[k], "uFlipY");
        c.layerTexture[k] = glGetUniformLocation(c.layer[k], "uTexture");
    }
    c.sceneViewProjection = glGetUniformLocation(c.scene, "uViewProjection");
    c.sceneCamera = glGetUniformLocation(c.scene, "uCamera");
    c.sceneKey = glGetUniformLocation(c.scene, "uKeyLight");
    c.sceneFill = glGetUniformLocation(c.scene, "uFillLight");
    c.sceneLight = glGetUniformLocation(c.scene, "uLight");
    c.gridViewProjection = glGetUniformLocation(c.grid, "uViewProjection");
    c.gridColor = glGetUniformLocation(c.grid, "uColor");

    // The unit solids, each with the instance attributes after its own.
    glGenBuffers(1, &c.instanceVbo);
    glGenVertexArrays(3, c.meshVao);
    glGenBuffers(3, c.meshVbo);
    glGenBuffers(3, c.meshIbo);
    for (int m = 0; m < 3; ++m) {
        std::vector<MeshVertex> v;
        std::vector<unsigned short> idx;
        if (m == kBoxMesh) boxMesh(v, idx);
        if (m == kQuadMesh) quadMesh(v, idx);
        if (m == kRoundMesh) roundMesh(v, idx);
        c.meshIndices[m] = static_cast<GLsizei>(idx.size());
        glBindVertexArray(c.meshVao[m]);
        glBindBuffer(GL_ARRAY_BUFFER, c.meshVbo[m]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
        // The index buffer binding is recorded in the bound vertex array, so this must come after
        // glBindVertexArray; drawScene() then only binds the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.meshIbo[m]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(unsigned short)), idx.data(),
                     GL_STATIC_DRAW);
        constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(24));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, bufferOffset(40));
        // Attributes 4 to 7 take the model matrix's columns, 8 the scale, 9 the colour and 10 to
        // 12 the normal matrix. A divisor of 1 steps them once per instance instead of once per
        // vertex. Their pointers are set in drawScene(), because the offsets depend on how many
        // instances of each mesh the frame has.
        for (GLuint a = 4; a <= 12; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(0);

    glGenVertexArrays(1, &c.gridVao);
    glGenBuffers(1, &c.gridVbo);
    glBindVertexArray(c.gridVao);
    glBindBuffer(GL_ARRAY_BUFFER, c.gridVbo);
    glEnableVertexAttribArray(0);
    // Twelve bytes are one tightly packed point, as drawScene() fills grid_ with three floats a
    // vertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);

    glGenVertexArrays(1, &c.layerVao);
    glGenBuffers(1, &c.layerVbo);
    glBindVertexArray(c.layerVao);
    glBindBuffer(GL_ARRAY_BUFFER, c.layerVbo);
    constexpr auto layerStride = static_cast<GLsizei>(sizeof(LayerVertex));
    // Floats per attribute in LayerVertex's order: place, texture coordinate, shape, style,
    // colour. The running offsets come to 0, 8, 16, 32 and 48 bytes, so this list has to change
    // together with the struct.
    const int sizes[5] = {2, 2, 4, 4, 4};
    std::size_t offset = 0;
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, layerStride, bufferOffset(offset));
        offset += static_cast<std::size_t>(sizes[a]) * sizeof(float);
    }
    glBindVertexArray(0);

    // The atlas has one byte a pixel, so its rows need not be multiples of four bytes; with GL's
    // default alignment of 4 such rows would be read skewed. It stays set, which is no matter to
    // the RGBA uploads in textureOf().
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &c.atlas);
    glBindTexture(GL_TEXTURE_2D, c.atlas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_->width(), atlas_->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_->pixels().data());
    // GL's default minifying filter reads mipmaps, and none are made here, so the filter has to be
    // set for the texture to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One white pixel, bound by flushLayer() for draws that carry no texture, so the sampler has a
    // valid texture in every case.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &c.white);
    glBindTexture(GL_TEXTURE_2D, c.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL keeps an error until it is asked for, so this one check covers the calls above it.
    if (glGetError() != GL_NO_ERROR) {
        error = "OpenGL ES refused to set up the renderer";
        return false;
    }
    return true;
}

namespace {

/// A framebuffer object with a colour renderbuffer and, when asked for, a depth one.
bool makeFramebuffer(GLuint& framebuffer, GLuint& color, GLuint* depth, int samples, int width, int height,
                     GLenum colorFormat = GL_RGBA8) {
    // The names are written to the caller's variables even when the result is incomplete, so
    // releaseFramebuffers() can delete them. The new framebuffer is left bound.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    // Zero samples gives plain single-sampled storage, so one call serves both cases.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth != nullptr) {
        glGenRenderbuffers(1, depth);
        glBindRenderbuffer(GL_RENDERBUFFER, *depth);
        // The depth buffer takes the same sample count as the colour, without which the
        // framebuffer would not be complete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

/// The colour format of the bound surface's frame: samples are resolved only into a surface of
/// their own format, and a canvas made opaque has no alpha.
GLenum surfaceColorFormat() {
    // Framebuffer 0 must be bound when this is called. Starting at 8 means an alpha size that is
    // left unwritten counts as present.
    GLint alpha = 8;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    // A driver that cannot say leaves the usual format.
    if (glGetError() != GL_NO_ERROR) return GL_RGBA8;
    return alpha == 0 ? GL_RGB8 : GL_RGBA8;
}

}  // namespace

// Needs the context current. On failure the size goes back to 0 by 0, so pixels() gives null and
// the next draw() sees a different size and tries again.
bool GlBackend::resize(int width, int height, std::string& error) {
    Context& c = *gl_;
    c.releaseFramebuffers();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A setting of 1 or less becomes 0, meaning no multisampling; a larger one is held to the
    // driver's limit, so 8 on a driver that allows 4 gives 4.
    const int samples = settings_.samples > 1 ? std::min(settings_.samples, maxSamples) : 0;
    const bool surface = context_->drawsToSurface();
    bool complete = true;
    // A surface takes the frame as drawn unless it has to be resolved from more samples.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLenum colorFormat = surface && samples > 1 ? surfaceColorFormat() : GL_RGBA8;
    if (!surface || samples > 1) {
        complete = makeFramebuffer(c.framebuffer, c.color, &c.depth, samples, width, height, colorFormat);
        // A second framebuffer over the same colour buffer: what the layers draw through it lands
        // on the view already drawn, without a copy.
        glGenFramebuffers(1, &c.layerFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, c.layerFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.color);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // With samples and a surface, resolveFramebuffer stays 0, so the resolve in draw() goes
    // straight to the surface.
    if (samples > 1 && !surface)
        complete = complete && makeFramebuffer(c.resolveFramebuffer, c.resolveColor, nullptr, 0, width, height);
    // OpenGL ES copies into no multisampled framebuffer: with samples every frame draws its view.
    if (samples <= 1)
        complete = complete && makeFramebuffer(c.sceneFramebuffer, c.sceneColor, nullptr, 0, width, height);
    // The kept copy went with the old framebuffers, so both the copy and the record of the view it
    // showed are dropped.
    sceneKept_ = false;
    lastView_.clear();
    c.multisampled = samples > 1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " OpenGL ES picture";
        c.releaseFramebuffers();
        width_ = height_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // Rounded up, so a partly filled cell at the right or bottom edge counts too: were kCell 16, a
    // width of 100 would give (100 + 15) / 16 = 7 columns.
    cellColumns_ = (width + kCell - 1) / kCell;
    cellRows_ = (height + kCell - 1) / kCell;
    drawnCells_.assign(static_cast<std::size_t>(cellColumns_) * cellRows_, 0);
    lastDrawnCells_.assign(drawnCells_.size(), 0);
    areas_.reserve(kMostAreas);
    lastLayersKnown_ = false;
    return true;
}

// draw() has to bind the framebuffer, switch the scissor off and the depth mask on beforehand,
// since glClear obeys both. When `keep` is set the finished view is also copied aside for
// restoreView().
void GlBackend::drawView(const FrameDrawData& frame, bool keep) {
    Context& c = *gl_;
    // With a camera the floor is the clear colour, which costs less than filling it: only the
    // sky is drawn over it, down to the horizon.
    const bool floorClear = frame.hasCamera && L::kFloor.a >= 1.0f;
    // Three cases: an opaque floor is the clear colour itself, a floor that lets light through is
    // drawn over black, and a frame without a camera shows only kEmpty.
    const Vec4 clear = floorClear ? L::kFloor : frame.hasCamera ? Vec4(0.0f, 0.0f, 0.0f, 1.0f) : L::kEmpty;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Dropped before anything is drawn and set again only after the copy below, so an older copy
    // is not taken for this view.
    sceneKept_ = false;
    if (!frame.hasCamera) {
        lastView_.clear();
        return;
    }
    // Sky to the horizon, the floor below it, then the solids over them.
    const float w = static_cast<float>(width_);
    const float h = static_cast<float>(height_);
    const float horizon = frame.camera.horizon();
    // In quad()'s corner order, top-left, top-right, bottom-right, bottom-left, so the colour runs
    // from the top edge down to the horizon.
    const Vec4 sky[4] = {L::kSkyTop, L::kSkyTop, L::kSkyHorizon, L::kSkyHorizon};
    // A horizon at or above the top edge leaves no sky to draw. One below the bottom edge makes
    // the quad taller than the picture, and GL cuts off the rest.
    if (horizon > 0.0f) flatQuad(Rect{0.0f, 0.0f, w, horizon}, sky);
    const Vec4 floor[4] = {L::kFloor, L::kFloor, L::kFloor, L::kFloor};
    if (!floorClear && horizon < h) flatQuad(Rect{0.0f, horizon, w, h - horizon}, floor);
    // The sky and floor quads are only queued until now. They have to reach GL before the solids,
    // or they would be drawn over them.
    flushLayer();
    drawScene(frame);
    // sceneFramebuffer is 0 when the frame has samples, so in that case sceneKept_ stays false and
    // the view is drawn each time.
    if (keep && c.sceneFramebuffer != 0) {
        copyFrame(c.framebuffer, c.sceneFramebuffer, width_, height_);
        glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
        sceneKept_ = true;
    }
    // Recorded whether or not a copy was made, so that the next draw() can tell if the view
    // repeats.
    lastView_.keep(frame);
}

void GlBackend::screenBox(const Vec2* corners, float box[4]) {
    // The box is left, top, right, bottom. It starts inside out, so the first corner replaces all
    // four values.
    box[0] = box[1] = kNoBounds;
    box[2] = box[3] = -kNoBounds;
    for (int i = 0; i < 4; ++i) {
        // A NaN would slip through std::min and std::max unnoticed and leave a box too small,
        // hence the explicit test.
        if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) {
            // Lands who knows where: it covers everything.
            box[0] = box[1] = -kNoBounds;
            box[2] = box[3] = kNoBounds;
            return;
        }
        box[0] = std::min(box[0], corners[i].x);
        box[1] = std::min(box[1], corners[i].y);
        box[2] = std::max(box[2], corners[i].x);
        box[3] = std::max(box[3], corners[i].y);
    }
}

// The union of both boxes, kept in `bounds`: quad() grows a batch by each of its quads,
// gatherDraws() grows a draw by each batch that joins it.
void GlBackend::growBounds(float bounds[4], const float box[4]) {
    bounds[0] = std::min(bounds[0], box[0]);
    bounds[1] = std::min(bounds[1], box[1]);
    bounds[2] = std::max(bounds[2], box[2]);
    bounds[3] = std::max(bounds[3], box[3]);
}

void GlBackend::markDrawn(const float box[4]) {
    // A pixel is drawn when its centre is inside; one more on each side leaves room for rounding.
    // A box that covers everything marks every cell.
    const auto cell = [](float v, int cells) {
        // Clamped while still a float, because converting a value as large as kNoBounds to int is
        // undefined. A box wholly off the picture thus marks cells at the nearest edge, which
        // costs a little copying later but loses nothing.
        return static_cast<int>(
            std::clamp(std::floor(v / static_cast<float>(kCell)), 0.0f, static_cast<float>(cells - 1)));
    };
    // Were kCell 16, a box from x = 30 to 50 would give floor(29 / 16) = 1 and floor(51 / 16) = 3,
    // so columns 1 to 3 are marked.
    const int cx0 = cell(box[0] - 1.0f, cellColumns_), cx1 = cell(box[2] + 1.0f, cellColumns_);
    const int cy0 = cell(box[1] - 1.0f, cellRows_), cy1 = cell(box[3] + 1.0f, cellRows_);
    for (int cy = cy0; cy <= cy1; ++cy) {
        auto row = drawnCells_.begin() + static_cast<std::ptrdiff_t>(cy) * cellColumns_;
        // std::fill stops before its end, so one is added for cx1 to be included.
        std::fill(row + cx0, row + cx1 + 1, 1);
    }
}

// Takes the last frame's layers off by copying the kept view back over the cells they marked. It
// may be called only while sceneKept_ is true, and the cells can be trusted only if that frame was
// drawn to its end; otherwise the whole view is copied.
void GlBackend::restoreView(bool lastLayersKnown) {
    Context& c = *gl_;
    // A surface's picture is not ours between frames (a browser clears its canvas).
    bool whole = !lastLayersKnown || toSurface() || c.framebuffer == 0;
    areas_.clear();
    for (int cy = 0; !whole && cy < cellRows_; ++cy) {
        // Each row is cut into runs of marked cells, and runs are gathered into rectangles so that
        // fewer copies are needed.
        const auto row = lastDrawnCells_.begin() + static_cast<std::ptrdiff_t>(cy) * cellColumns_;
        for (int cx = 0; cx < cellColumns_;) {
            if (row[cx] == 0) {
                ++cx;
                continue;
            }
            int end = cx;
            while (end < cellColumns_ && row[end] != 0) ++end;
            // A run under the same one of the row above makes that area taller.
            auto above = std::find_if(areas_.begin(), areas_.end(),
                                      [&](const Area& a) { return a.y1 == cy && a.x0 == cx && a.x1 == end; });
            if (above != areas_.end()) {
                // Only a run with exactly the same columns extends an area. Columns 2 to 4 marked
                // in rows 0 and 1 give one area {2, 0, 5, 2}; a wider run in row 1 would start a
                // second area.
                above->y1 = cy + 1;
            } else if (areas_.size() < kMostAreas) {
                // The ends are exclusive, as `end` is the first column past the run.
                areas_.push_back(Area{cx, cy, end, cy + 1});
            } else {
                // Scattered over many places: one copy of the whole costs less than many.
                whole = true;
            }
            // The cell at `end` is either unmarked or past the row, so the scan can go on from
            // there.
            cx = end;
        }
    }
    if (whole) {
        // This copy replaces the areas collected so far, which are then not used.
        copyFrame(c.sceneFramebuffer, c.framebuffer, width_, height_);
    } else {
        for (const Area& a : areas_) {
            // Cells count rows from the picture's top, as our own framebuffers do, so no turning
            // over is needed. The last column and row may stick out past the picture and are cut
            // to its size.
            copyArea(c.sceneFramebuffer, c.framebuffer, a.x0 * kCell, a.y0 * kCell, std::min(a.x1 * kCell, width_),
                     std::min(a.y1 * kCell, height_));
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
}

// Draws the view, then the layers over it, then resolves the samples. Any early return leaves
// lastLayersKnown_ false, so the next frame that reuses the kept view copies it back whole instead
// of relying on half-finished cell marks.
bool GlBackend::draw(const FrameDrawData& frame, std::string& error) {
    Context& c = *gl_;
    if (!context_->makeCurrent(error)) return false;
    // Known again only once this frame is drawn whole.
    const bool lastLayersKnown = lastLayersKnown_;
    lastLayersKnown_ = false;
    if ((frame.width != width_ || frame.height != height_) && !resize(frame.width, frame.height, error)) return false;
    // The bytes in pixels_ belong to the previous frame from here on, so pixels() must read again.
    readBack_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    // The blend expects colours already multiplied by their alpha: half-transparent red as (0.5,
    // 0, 0, 0.5) over white gives 0.5 + 1 * 0.5 = 1 in red and 0.5 in green and blue.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    vertices_.clear();
    batches_.clear();
    // A view drawn twice alike is kept for the frames after it, as long as nothing of it moves;
    // while the camera moves, copying it would only cost.
    const bool repeated = lastView_.matches(frame);
    if (repeated && sceneKept_) {
        // Nothing of the 3D view moved: only the layers over it are drawn again.
        restoreView(lastLayersKnown);
    } else {
        // Of three frames with the same view, the first is drawn and recorded, the second matches
        // and is drawn and copied aside, and the third is the first to be restored from the copy.
        drawView(frame, repeated);
    }
    vertices_.clear();
    batches_.clear();
    // Framebuffer 0 is the surface and has no companion for the layers, so it is drawn into
    // directly.
    glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer == 0 ? 0 : c.layerFramebuffer);
    std::fill(drawnCells_.begin(), drawnCells_.end(), 0);
    // Marking is on only for the layer steps. The sky and floor pass through quad() as well, but
    // they are part of the kept view and must not be listed as something to take off.
    marking_ = true;
    for (const Draw2D& step : frame.layer) addLayerStep(frame, step);
    marking_ = false;
    flushLayer();
    if (c.multisampled) copyFrame(c.framebuffer, c.resolveFramebuffer, width_, height_);
    // Waits until GL has carried out the whole frame, before the error check below.
    glFinish();
    if (glGetError() != GL_NO_ERROR) {
        error = "OpenGL ES failed to draw the frame";
        return false;
    }
    // This frame's marks become what the next restoreView() undoes. Swapping reuses both arrays,
    // which resize() made the same size.
    drawnCells_.swap(lastDrawnCells_);
    lastLayersKnown_ = true;
    return true;
}

// Sorts the shapes into one instance list per mesh, draws each list with a single call, then lays
// the grid over them. It changes the depth, blend and polygon offset state and sets it back for
// the layer quads that follow.
void GlBackend::drawScene(const FrameDrawData& frame) {
    Context& c = *gl_;
    const CameraView& view = frame.camera;
    for (auto& list : instances_) list.clear();
    for (const ShapeDraw& s : frame.shapes) {
        Instance in;
        // glm stores matrices column by column, the order in which attributes 4 to 7 read these
        // sixteen floats.
        std::memcpy(in.model, &s.model[0][0], sizeof in.model);
        int mesh = kBoxMesh;
        Vec4 scale(1.0f, 1.0f, 1.0f, 0.0f);
        switch (s.kind) {
            // The meshes reach from -1 to 1, so a box of size 2 gets a scale of 1.
            case ShapeKind::Box: scale = Vec4(s.size * 0.5f, 0.0f); break;
            case ShapeKind::Quad:
                mesh = kQuadMesh;
                scale = Vec4(s.size.x * 0.5f, s.size.y * 0.5f, 1.0f, 0.0f);
                break;
            case ShapeKind::Sphere:
            case ShapeKind::Capsule:
                mesh = kRoundMesh;
                // The fourth component carries the half length of the cylinder, which goes with
                // the `half` values of the round mesh.
                scale = Vec4(s.radius, s.radius, s.radius, s.halfCylinder);
                break;
        }
        std::memcpy(in.scale, &scale[0], sizeof in.scale);
        std::memcpy(in.color, &s.color[0], sizeof in.color);
        // The inverse transpose keeps normals at right angles to their faces when the model matrix
        // scales unevenly; the matrix itself would tilt them.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(s.model)));
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 3; ++row) in.normal[col * 4 + row] = normal[col][row];
            // Each column is padded to four floats, so the columns lie 16 bytes apart, as the
            // attribute offsets below expect.
            in.normal[col * 4 + 3] = 0.0f;
        }
        instances_[mesh].push_back(in);
    }

    // Camera space has x right, y up and z ahead; clip space's y is turned over so that the
    // framebuffer's first row is the picture's top.
    const float f = 1.0f / std::tan(view.verticalFov * 0.5f * kPi / 180.0f);
    const float aspect = view.width / view.height;
    const float n = view.nearPlane;
    const float fa = view.farPlane;
    Mat4 projection(0.0f);
    projection[0][0] = f / aspect;
    projection[1][1] = toSurface() ? f : -f;
    // Together with projection[3][2] this maps depth to GL's range: at z = n the clip depth is -n,
    // which divided by w = n gives -1, and at z = fa it comes to 1.
    projection[2][2] = (fa + n) / (fa - n);
    // w takes +z, not the more usual -z, because z points ahead of the camera here.
    projection[2][3] = 1.0f;
    projection[3][2] = -2.0f * fa * n / (fa - n);
    // Read from the right: move the camera to the origin first, then undo its rotation. The other
    // order would turn the solids about the world's origin.
    const Mat4 viewMatrix = Mat4(glm::mat3_cast(view.inverseRotation)) * glm::translate(Mat4(1.0f), -view.position);
    const Mat4 viewProjection = projection * viewMatrix;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Solids sit a hair behind the grid, so the grid shows on faces lying on the ground.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    // Opaque solids need not be blended with what lies behind them.
    const bool opaque = std::all_of(frame.shapes.begin(), frame.shapes.end(),
                                    [](const ShapeDraw& shape) { return shape.color.a >= 1.0f; });
    // A single translucent solid keeps blending on for all of them; a frame without shapes counts
    // as opaque.
    if (opaque) glDisable(GL_BLEND);
    glUseProgram(c.scene);
    glUniformMatrix4fv(c.sceneViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform3f(c.sceneCamera, view.position.x, view.position.y, view.position.z);
    glUniform3f(c.sceneKey, L::kKeyLight.x, L::kKeyLight.y, L::kKeyLight.z);
    glUniform3f(c.sceneFill, L::kFillLight.x, L::kFillLight.y, L::kFillLight.z);
    glUniform3f(c.sceneLight, L::kAmbient, L::kKey, L::kFill);
    std::size_t total = 0;
    for (const auto& list : instances_) total += list.size();
    glBindBuffer(GL_ARRAY_BUFFER, c.instanceVbo);
    // Counts at least one instance, so the size is not zero when there are no shapes.
    const auto bytes = static_cast<GLsizeiptr>(std::max<std::size_t>(total, 1) * sizeof(Instance));
    if (bytes > c.instanceCapacity) {
        // Room for at least 64 instances is made at once, which spares small scenes from growing
        // the buffer again and again.
        c.instanceCapacity = std::max<GLsizeiptr>(bytes, 64 * static_cast<GLsizeiptr>(sizeof(Instance)));
        glBufferData(GL_ARRAY_BUFFER, c.instanceCapacity, nullptr, GL_DYNAMIC_DRAW);
    }
    // The lists lie one after another in the shared buffer. With 3 boxes and 2 round solids, the
    // round ones start at instance 3.
    std::size_t first = 0;
    for (int m = 0; m < 3; ++m) {
        const auto& list = instances_[m];
        if (list.empty()) continue;
        glBindBuffer(GL_ARRAY_BUFFER, c.instanceVbo);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(Instance)),
                        static_cast<GLsizeiptr>(list.size() * sizeof(Instance)), list.data());
        glBindVertexArray(c.meshVao[m]);
        constexpr auto stride = static_cast<GLsizei>(sizeof(Instance));
        // OpenGL ES 3.0 has no draw call that starts at a later instance, so the attribute
        // pointers are moved to the list's first one instead. They belong to the bound vertex
        // array and take the buffer bound at that moment, so both binds must come first.
        const std::size_t base = first * sizeof(Instance);
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                  bufferOffset(base + static_cast<std::size_t>(a) * 16));
        // The offsets follow Instance's layout: model at 0, scale at 64, colour at 80 and the
        // three padded normal columns from 96. A change to that struct has to be made here as
        // well.
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(base + 64));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(base + 80));
        for (GLuint a = 0; a < 3; ++a)
            glVertexAttribPointer(10 + a, 3, GL_FLOAT, GL_FALSE, stride,
                                  bufferOffset(base + 96 + static_cast<std::size_t>(a) * 16));
        glDrawElementsInstanced(GL_TRIANGLES, c.meshIndices[m], GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(list.size()));
        first += list.size();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_BLEND);

    // The ground grid around the camera, over what lies under the ground, under what stands on it.
    grid_.clear();
    const float step = L::kGridStep;
    const float reach = L::kGridReach;
    // The centre moves in whole steps, so the lines stay in place on the ground while the camera
    // glides: with a step of 1, x = 3.4 and x = 2.6 both give 3.
    const float cx = std::round(view.position.x / step) * step;
    const float cz = std::round(view.position.z / step) * step;
    // Each turn adds one line along z and one along x. A reach of 2 with a step of 1 makes 5
    // turns, 10 lines and 20 points.
    for (float d = -reach; d <= reach; d += step) {
        grid_.insert(grid_.end(), {cx + d, 0.0f, cz - reach, cx + d, 0.0f, cz + reach});
        grid_.insert(grid_.end(), {cx - reach, 0.0f, cz + d, cx + reach, 0.0f, cz + d});
    }
    // The lines are still tested against the solids' depth but write none of their own.
    glDepthMask(GL_FALSE);
    glUseProgram(c.grid);
    glUniformMatrix4fv(c.gridViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform4f(c.gridColor, L::kGridLine.r, L::kGridLine.g, L::kGridLine.b, L::kGridLine.a);
    glBindVertexArray(c.gridVao);
    glBindBuffer(GL_ARRAY_BUFFER, c.gridVbo);
    const auto gridBytes = static_cast<GLsizeiptr>(grid_.size() * sizeof(float));
    if (gridBytes > c.gridCapacity) {
        c.gridCapacity = gridBytes;
        glBufferData(GL_ARRAY_BUFFER, gridBytes, nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, gridBytes, grid_.data());
    // Three floats make a point, and GL_LINES takes the points in pairs.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(grid_.size() / 3));
    glDepthMask(GL_TRUE);
    // The quads of the sky and the layers are drawn in painter's order and must not be tested
    // against the solids.
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

// Makes sure the last batch has the state asked for, opening a new one otherwise. It has to be
// called before quad(), which adds to whatever batch is last.
void GlBackend::useBatch(int program, unsigned texture, bool clip, const int* clipRect, bool blend) {
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        const bool sameClip = last.clip == clip && (!clip || std::equal(clipRect, clipRect + 4, last.clipRect));
        if (sameClip && last.program == program && last.blend == blend &&
            (texture == 0 || last.texture == 0 || last.texture == texture)) {
            // Texture 0 means that none is needed and fits any other. A batch begun without one
            // takes on the first real texture that joins it.
            if (texture != 0) last.texture = texture;
            return;
        }
    }
    Batch b;
    // The batch starts at the next vertex to be added; its count is raised by quad().
    b.first = static_cast<int>(vertices_.size());
    b.texture = texture;
    b.clip = clip;
    b.program = program;
    b.blend = blend;
    if (clip) std::copy(clipRect, clipRect + 4, b.clipRect);
    batches_.push_back(b);
}

void GlBackend::quad(const Affine2D& m, const Rect& r, const float shape[4], const float style[4], const Vec4 colors[4],
                     const Vec2* uv) {
    // Corners in the order top-left, top-right, bottom-right, bottom-left.
    const Vec2 local[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    LayerVertex v[4];
    Vec2 screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = m.apply(local[i]);
    // The bounds are taken after the matrix, in pixels, so they hold for turned and skewed quads
    // too.
    float box[4];
    screenBox(screen, box);
    if (marking_) markDrawn(box);
    growBounds(batches_.back().bounds, box);
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = screen[i];
        // Without texture coordinates the corner itself is passed on. Interpolated over the quad,
        // it tells where a pixel lies in the step's own units, the same ones `shape` is given in.
        const Vec2 t = uv != nullptr ? uv[i] : local[i];
        v[i] = LayerVertex{p.x,
                           p.y,
                           t.x,
                           t.y,
                           {shape[0], shape[1], shape[2], shape[3]},
                           {style[0], style[1], style[2], style[3]},
                           {colors[i].r, colors[i].g, colors[i].b, colors[i].a}};
    }
    // Layer quads are drawn without an index buffer, so the two triangles repeat corners 0 and 2.
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(v[i]);
    batches_.back().count += 6;
}

// Fills a rectangle that is already in pixels; addLayerStep() puts its corners through the step's
// matrix first.
void GlBackend::flatQuad(const Rect& r, const Vec4 colors[4]) {
    const int noClip[4] = {0, 0, 0, 0};
    // Opaque fills need not read what is under them.
    const bool opaque = colors[0].a >= 1.0f && colors[1].a >= 1.0f && colors[2].a >= 1.0f && colors[3].a >= 1.0f;
    // Blending is part of a batch's state, so opaque and translucent fills end up in separate
    // batches.
    useBatch(kFlatProgram, 0, false, noClip, !opaque);
    const float none[4] = {0, 0, 0, 0};
    quad(Affine2D{}, r, none, none, colors);
}

// Gives the GL texture for a picture, uploading it the first time it is seen. The names belong to
// textures_, and the caller must pass a picture that is not null.
unsigned GlBackend::textureOf(const std::shared_ptr<const Texture2D>& texture) {
    for (const TextureEntry& e : textures_) {
        // The address alone is not enough: a new picture may be put where a freed one was. The
        // weak pointer tells the two apart.
        if (e.key == texture.get() && !e.texture.expired()) return e.id;
    }
    // Textures of pictures that no longer exist are deleted only when a new one is about to be
    // uploaded.
    std::erase_if(textures_, [](const TextureEntry& e) {
        if (!e.texture.expired()) return false;
        glDeleteTextures(1, &e.id);
        return true;
    });
    const int w = texture->width();
    const int h = texture->height();
    // Premultiplied, so filtering does not bleed the colour of transparent pixels.
    std::vector<unsigned char> pre(texture->pixels().begin(), texture->pixels().end());
    for (std::size_t i = 0; i + 3 < pre.size(); i += 4) {
        const unsigned a = pre[i + 3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100. Alpha itself is left as it is.
        for (int k = 0; k < 3; ++k) pre[i + k] = static_cast<unsigned char>((pre[i + k] * a + 127) / 255);
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pre.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textures_.push_back(TextureEntry{texture, texture.get(), id});
    return id;
}

// Turns one layer step into quads in the current batch. Steps that would show nothing return
// before useBatch(), so they do not break up a run of steps with the same state.
void GlBackend::addLayerStep(const FrameDrawData& frame, const Draw2D& d) {
    const Affine2D& m = d.matrix;
    const Rect& r = d.rect;
    const Vec4 colors[4] = {d.color, d.color, d.color, d.color};
    // Room for the smoothed edge, in the step's own units.
    const float det = std::abs(m.a * m.d - m.b * m.c);
    const float margin = 1.5f / std::sqrt(std::max(det, 1e-6f));
    const int noClip[4] = {0, 0, 0, 0};
    const auto grown = [&](const Rect& x, float by) {
        return Rect{x.x - by, x.y - by, x.width + 2.0f * by, x.height + 2.0f * by};
    };
    switch (d.kind) {
        case Draw2D::Kind::Paint:
            // Covers the whole picture whatever the step's matrix and rectangle say.
            flatQuad(Rect{0.0f, 0.0f, static_cast<float>(frame.width), static_cast<float>(frame.height)}, colors);
            return;
        case Draw2D::Kind::FillRect:
        case Draw2D::Kind::FillRounded:
        case Draw2D::Kind::StrokeRounded:
        case Draw2D::Kind::GradientRounded: {
            if (r.width <= 0.0f || r.height <= 0.0f) return;
            // A gradient passes even with a transparent first colour, because its ramp is made
            // opaque below.
            if (d.color.a <= 0.0f && d.kind != Draw2D::Kind::GradientRounded) return;
            if (d.kind == Draw2D::Kind::FillRect && m.b == 0.0f && m.c == 0.0f) {
                // Square corners along the screen's axes need no shape worked out per pixel.
                const Vec2 p0 = m.apply(Vec2(r.x, r.y));
                const Vec2 p1 = m.apply(Vec2(r.x + r.width, r.y + r.height));
                // Sorting the corners keeps the width and height positive when the matrix mirrors
                // the rectangle.
                flatQuad(Rect{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x), std::abs(p1.y - p0.y)},
                         colors);
                return;
            }
            const bool border = d.kind == Draw2D::Kind::StrokeRounded;
            useBatch(border ? kBorder : kFill, 0, false, noClip);
            // Centre and half extents: a rectangle at (10, 20) of 100 by 40 becomes (60, 40, 50,
            // 20).
            const float shape[4] = {r.x + r.width * 0.5f, r.y + r.height * 0.5f, r.width * 0.5f, r.height * 0.5f};
            // A plain rectangle comes this far only under a turning or skewing matrix, and keeps
            // its square corners.
            const float radius = d.kind == Draw2D::Kind::FillRect ? 0.0f : d.radius;
            const float style[4] = {radius, border ? d.lineWidth : 0.0f, static_cast<float>(border ? kBorder : kFill),
                                    0.0f};
            const Rect q = grown(r, margin);
            if (d.kind == Draw2D::Kind::GradientRounded) {
                // Linear from the top-left corner to the bottom-right one, as cairo's pattern.
                const Vec2 from(r.x, r.y);
                const Vec2 dir(r.width, r.height);
                const float len2 = glm::dot(dir, dir);
                const Vec2 corners[4] = {
                    {q.x, q.y}, {q.x + q.width, q.y}, {q.x + q.width, q.y + q.height}, {q.x, q.y + q.height}};
                Vec4 ramp[4];
                for (int i = 0; i < 4; ++i) {
                    // The share of the way along the diagonal. For 100 by 50 the top-right corner
                    // gives 100 * 100 / 12500 = 0.8. The quad is grown by the margin, so its own
                    // corners fall a little outside 0 to 1, and the rectangle's corners get
                    // exactly the two colours.
                    const float t = glm::dot(corners[i] - from, dir) / len2;
                    ramp[i] = d.color + (d.color2 - d.color) * t;
                    ramp[i].a = 1.0f;
                }
                quad(m, q, shape, style, ramp);
            } else {
                quad(m, q, shape, style, colors);
            }
            return;
        }
        case Draw2D::Kind::Image: {
            // Only a size of zero is turned away. A negative width or height passes and mirrors
            // the picture.
            if (!d.texture || r.width == 0.0f || r.height == 0.0f) return;
            useBatch(kImage, textureOf(d.texture), false, noClip);
            const float shape[4] = {0, 0, 0, 0};
            const float style[4] = {0.0f, 0.0f, kImage, 0.0f};
            // The first row uploaded lies at v = 0, so the picture's top meets the quad's top
            // corners.
            const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            quad(m, r, shape, style, colors, uv);
            return;
        }
        case Draw2D::Kind::Lines: {
            useBatch(kLine, 0, false, noClip);
            const float halfWidth = d.lineWidth * 0.5f;
            // Joined points form one path, so 4 points make the segments 0-1, 1-2 and 2-3.
            // Otherwise they are taken in pairs, 0-1 and 2-3, and an odd last point is left out by
            // the loop's test.
            const int step = d.joined ? 1 : 2;
            for (int i = 0; i + 1 < d.count; i += step) {
                const Vec2 a = d.points[i];
                const Vec2 b = d.points[i + 1];
                const float shape[4] = {a.x, a.y, b.x, b.y};
                const float style[4] = {halfWidth, 0.0f, kLine, 0.0f};
                // A level or upright segment has a box without height or width, so growing it
                // below is what gives the quad its area.
                const Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
                quad(m, grown(box, halfWidth + margin), shape, style, colors);
            }
            return;
        }
        case Draw2D::Kind::Text: {
            int clip[4] = {0, 0, 0, 0};
            if (d.look.clip) {
                // The box through the matrix, to whole pixels.
                const Vec2 p0 = m.apply(Vec2(r.x, r.y));
                const Vec2 p1 = m.apply(Vec2(r.x + r.width, r.y + r.height));
                // Rounded outwards, so a pixel that the box only partly covers is still shown.
                const int x0 = static_cast<int>(std::floor(std::min(p0.x, p1.x)));
                const int y0 = static_cast<int>(std::floor(std::min(p0.y, p1.y)));
                const int x1 = static_cast<int>(std::ceil(std::max(p0.x, p1.x)));
                const int y1 = static_cast<int>(std::ceil(std::max(p0.y, p1.y)));
                clip[0] = std::max(0, x0);
                clip[1] = std::max(0, y0);
                // The size is counted from the clamped corner: a box from -5 to 20 starts at 0 and
                // is 20 wide, not 25. It is held at zero because glScissor rejects negative sizes.
                clip[2] = std::max(0, x1 - clip[0]);
                clip[3] = std::max(0, y1 - clip[1]);
            }
            glyphs_.clear();
            text_->layout(r, frame.text(d), d.look, glyphs_);
            if (glyphs_.empty()) return;
            // The clip is part of the batch's state, so texts with different boxes are drawn
            // separately.
            useBatch(kGlyph, gl_->atlas, d.look.clip, clip);
            const float shape[4] = {0, 0, 0, 0};
            const float style[4] = {0.0f, 0.0f, kGlyph, 0.0f};
            const Vec4 text[4] = {d.look.color, d.look.color, d.look.color, d.look.color};
            for (const GlyphQuad& g : glyphs_) {
                // uv0 is the glyph's top-left corner in the atlas and uv1 its bottom-right one,
                // spread here in quad()'s corner order.
                const Vec2 uv[4] = {g.uv0, {g.uv1.x, g.uv0.y}, g.uv1, {g.uv0.x, g.uv1.y}};
                quad(m, g.rect, shape, style, text, uv);
            }
            return;
        }
    }
}

// The same test useBatch() makes on its last batch; a new piece of state has to be added to both,
// or draws that differ would be merged.
bool GlBackend::Batch::sameState(const Batch& other) const {
    const bool sameClip = clip == other.clip && (!clip || std::equal(clipRect, clipRect + 4, other.clipRect));
    return sameClip && program == other.program && blend == other.blend &&
           (texture == 0 || other.texture == 0 || texture == other.texture);
}

// Compares bounding boxes only, so it may report an overlap where no pixel is shared, which merely
// costs a draw. A box ending at x = 10 overlaps one starting at 10.5 but not one starting at 11.
bool GlBackend::Batch::overlaps(const Batch& other) const {
    // A pixel more on each side, for the edges' rounding.
    return bounds[0] < other.bounds[2] + 1.0f && other.bounds[0] < bounds[2] + 1.0f &&
           bounds[1] < other.bounds[3] + 1.0f && other.bounds[1] < bounds[3] + 1.0f;
}

void GlBackend::gatherDraws() {
    // A button's text and the next button's fill touch no pixel in common, so the fills can go
    // together and the texts together: a batch joins the last draw of its state when no later
    // draw overlaps it, and each pixel still sees its steps in their order.
    draws_.clear();
    for (Batch& b : batches_) {
        if (b.count == 0) continue;
        // The search runs from the back and stops at the newest draw with this state; older ones
        // are not tried.
        auto join = std::find_if(draws_.rbegin(), draws_.rend(), [&](const Batch& d) { return d.sameState(b); });
        if (join != draws_.rend() &&
            std::any_of(draws_.rbegin(), join, [&](const Batch& later) { return later.overlaps(b); }))
            join = draws_.rend();
        if (join == draws_.rend()) {
            b.draw = static_cast<int>(draws_.size());
            draws_.push_back(b);
            continue;
        }
        Batch& d = *join;
        // A reverse iterator's base lies one past its element, hence the -1: for the first draw
        // the base is at distance 1, which gives index 0.
        b.draw = static_cast<int>(std::distance(draws_.begin(), join.base()) - 1);
        if (d.texture == 0) d.texture = b.texture;
        // The draw now covers this batch too, and later overlap tests must see that.
        growBounds(d.bounds, b.bounds);
    }
    drawVertices_.clear();
    // Copies the vertices so that each draw's lie side by side. Batches are visited in their old
    // order, which keeps the steps within a draw in sequence, and first and count now refer to
    // drawVertices_ instead of vertices_.
    for (std::size_t i = 0; i < draws_.size(); ++i) {
        Batch& d = draws_[i];
        d.first = static_cast<int>(drawVertices_.size());
        for (const Batch& b : batches_) {
            if (b.count == 0 || b.draw != static_cast<int>(i)) continue;
            const auto from = vertices_.begin() + b.first;
            drawVertices_.insert(drawVertices_.end(), from, from + b.count);
        }
        d.count = static_cast<int>(drawVertices_.size()) - d.first;
    }
}

// Sends all queued quads to GL and empties the queue. drawView() calls it for the sky and floor
// and draw() for the layers, each with its own framebuffer bound.
void GlBackend::flushLayer() {
    Context& c = *gl_;
    if (vertices_.empty()) return;
    gatherDraws();
    glBindVertexArray(c.layerVao);
    glBindBuffer(GL_ARRAY_BUFFER, c.layerVbo);
    const auto bytes = static_cast<GLsizeiptr>(drawVertices_.size() * sizeof(LayerVertex));
    if (bytes > c.layerCapacity) {
        // At least doubles, so a layer that grows little by little does not need new storage each
        // frame.
        c.layerCapacity = std::max<GLsizeiptr>(bytes, 2 * c.layerCapacity);
        glBufferData(GL_ARRAY_BUFFER, c.layerCapacity, nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, drawVertices_.data());
    // Pictures of their own keep the top row first; a surface shows its last row on top.
    const float flip = toSurface() ? -1.0f : 1.0f;
    // Uniforms stay with their program, so they are set again only when the size or the direction
    // of y changes, and then for all the layer programs at once.
    if (!layerUniformsSet_ || layerFlip_ != flip || layerWidth_ != width_ || layerHeight_ != height_) {
        for (int k = 0; k <= kLayerPrograms; ++k) {
            glUseProgram(c.layer[k]);
            glUniform2f(c.layerScreen[k], static_cast<float>(width_), static_cast<float>(height_));
            glUniform1f(c.layerFlip[k], flip);
            glUniform1i(c.layerTexture[k], 0);
        }
        layerUniformsSet_ = true;
        layerFlip_ = flip;
        layerWidth_ = width_;
        layerHeight_ = height_;
    }
    glActiveTexture(GL_TEXTURE0);
    // No batch has program -1 or texture ~0u, so the first draw sets both. `blend` starts as true
    // to match the glEnable below it; the three variables must mirror GL's state for the skipped
    // calls to be right.
    int program = -1;
    bool blend = true;
    glEnable(GL_BLEND);
    unsigned texture = ~0u;
    for (const Batch& b : draws_) {
        if (b.program != program) {
            program = b.program;
            glUseProgram(c.layer[program]);
        }
        if (b.blend != blend) {
            blend = b.blend;
            if (blend) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
        }
        const unsigned bound = b.texture != 0 ? b.texture : c.white;
        if (bound != texture) {
            texture = bound;
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        if (b.clip) {
            glEnable(GL_SCISSOR_TEST);
            // A surface counts rows from the bottom: in a height of 600, a clip at y = 100 that is
            // 50 high starts at 600 - 100 - 50 = 450.
            const int y = toSurface() ? height_ - b.clipRect[1] - b.clipRect[3] : b.clipRect[1];
            glScissor(b.clipRect[0], y, b.clipRect[2], b.clipRect[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    // The last draw may have left blending off or the scissor on, and the scissor would cut the
    // clears and copies that follow.
    glEnable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    vertices_.clear();
    batches_.clear();
}

// Reads the picture back once per frame, top row first with B, G, R, A bytes. The pointer leads
// into pixels_, whose contents the next resize or read replaces; it is null when no frame has a
// size yet or the context cannot be made current.
const unsigned char* GlBackend::pixels() const {
    if (width_ == 0) return nullptr;
    if (readBack_) return pixels_.data();
    Context& c = *gl_;
    std::string error;
    if (!context_->makeCurrent(error)) return nullptr;
    // When samples are resolved into a surface, resolveFramebuffer is 0 and the surface itself is
    // read.
    const GLuint picture = c.multisampled ? c.resolveFramebuffer : c.framebuffer;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Native-endian ARGB words are B, G, R, A bytes on the little-endian machines this runs on.
    if (c.bgra) { glReadPixels(0, 0, width_, height_, 0x80E1 /* GL_BGRA_EXT */, GL_UNSIGNED_BYTE, pixels_.data()); }
    // Reached without the extension or when the read above failed. Clearing the flag spares later
    // frames the failed attempt.
    if (!c.bgra || glGetError() != GL_NO_ERROR) {
        c.bgra = false;
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        swapRedAndBlue(pixels_.data(), pixels_.size());
    }
    if (picture == 0) {
        // A surface's first row is its bottom one.
        const auto row = static_cast<std::size_t>(width_) * 4;
        // Rows are swapped in pairs from the outside in. With 5 rows, 0 goes with 4 and 1 with 3,
        // and the middle one stays.
        for (int y = 0; y < height_ / 2; ++y) {
            auto top = pixels_.begin() + static_cast<std::ptrdiff_t>(row * y);
            auto bottom = pixels_.begin() + static_cast<std::ptrdiff_t>(row * (height_ - 1 - y));
            std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(row), bottom);
        }
    }
    readBack_ = true;
    return pixels_.data();
}

bool GlBackend::showOnSurface(int x, int y, int width, int height, int surfaceHeight) {
    Context& c = *gl_;
    // There is nothing to copy before the first frame, and a frame drawn to the surface is already
    // there.
    if (width_ == 0 || context_->drawsToSurface()) return false;
    std::string error;
    if (!context_->makeCurrent(error)) return false;
    return showFrame(c.multisampled ? c.resolveFramebuffer : c.framebuffer, width_, height_, x, y, width, height,
                     surfaceHeight);
}

// Leaves `out` as it was when opening fails, and passes on the reason in `error`.
bool makeGlBackend(std::unique_ptr<RenderBackend>& out, const std::string& atlasFile, int samples,
                   std::shared_ptr<GlContext> context, std::string& error) {
    GlBackend::Settings settings;
    settings.samples = samples;
    std::unique_ptr<GlBackend> backend = GlBackend::open(settings, atlasFile, std::move(context), error);
    if (!backend) return false;
    out = std::move(backend);
    return true;
}

}  // namespace host::render
