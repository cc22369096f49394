// The cairo and gl backends draw the same frame alike: each shipped scene's first start, a
// level while walking, the interstitial and the on-screen keyboard are drawn by both from the
// same draw data and compared. Antialiasing, gradients and glyph rendering differ a little, so
// the pictures may differ by a small mean; an element missing or misplaced in one of them shows
// as a 32x32 region that differs wholly. Text set from the glyph atlas must take the room pango
// gives it, within a pixel or two.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/GameComponents.h"
#include "platform/ads/MobileAdsSdk.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/render/AtlasText.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/GlContext.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/TextPainter.h"
#include "platform/resources/Resources.h"
#include "platform/ui/PointerInput.h"
#include "tests/platform/render/Picture.h"
#include "tests/support/SimulatedAds.h"
#include "tests/support/TestWorld.h"

namespace {

using host::render::Backend;
using render_test::Picture;

/// Mean difference per colour channel (0 to 255) the backends may show: the shipped frames
/// measure 0.35 to 1.2, a frame without its text about 1.9.
constexpr double kMeanBound = 1.5;
/// A region differs wholly (an element missing or misplaced) when its pixels differ by this much
/// on average (the largest colour channel's difference, 0 to 255): the shipped frames' worst
/// regions measure 8 to 17, a region whose text is missing 65 to 100.
constexpr double kRegionBound = 32.0;
constexpr int kRegion = 32;

struct Case {
    const char* name;
    const char* scene;
    float seconds;
    std::function<void(host::World&, int frame)> input;
    /// What the frame must show for the comparison to mean anything.
    std::function<bool(host::World&)> shows;
};

// Names the case in a failure, rather than its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Comparison {
    double mean = 0.0;
    double worstRegion = 0.0;
    std::string worstAt;
};

Comparison compare(const Picture& a, const Picture& b) {
    Comparison c;
    double sum = 0.0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const host::Vec4 p = a.at(x, y);
            const host::Vec4 q = b.at(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    c.mean = sum / (3.0 * a.width * a.height);
    // Regions on a grid and on the grid shifted by half a region, so none falls between.
    for (int oy = 0; oy <= kRegion / 2; oy += kRegion / 2)
        for (int ox = 0; ox <= kRegion / 2; ox += kRegion / 2)
            for (int y0 = oy; y0 + kRegion <= a.height; y0 += kRegion)
                for (int x0 = ox; x0 + kRegion <= a.width; x0 += kRegion) {
                    double region = 0.0;
                    for (int y = y0; y < y0 + kRegion; ++y)
                        for (int x = x0; x < x0 + kRegion; ++x) region += render_test::distance(a.at(x, y), b.at(x, y));
                    region /= kRegion * kRegion;
                    if (region > c.worstRegion) {
                        c.worstRegion = region;
                        c.worstAt = std::to_string(x0) + "," + std::to_string(y0);
                    }
                }
    return c;
}

/// Runs the case's frames in a world of its own.
void play(testing_support::TestWorld& t, const Case& c) {
    testing_support::installSimulatedAds(t.world);
    registerAllComponents(t.world.types());
    t.world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, t.world.log()));
    t.world.scenes().setDirectory(GAME_SCENE_DIR);
    t.world.screen() = host::Screen{1280, 720};
    // A stored country: the first start needs no network.
    t.world.prefs().setString("CountryCode", "DE");
    ASSERT_TRUE(t.world.loadScene(c.scene)) << t.world.lastSceneError();
    const int frames = static_cast<int>(std::lround(c.seconds * 60.0f));
    // Until the frame shows what the case is about, or its time is up.
    for (int i = 0; i < frames && !(c.shows && c.shows(t.world)); ++i) {
        if (c.input) c.input(t.world, i);
        t.world.frame(1.0f / 60.0f);
    }
    if (c.shows) { ASSERT_TRUE(c.shows(t.world)) << c.name << " is not on the screen"; }
}

class BackendComparison : public testing::TestWithParam<Case> {};

TEST_P(BackendComparison, BothBackendsDrawTheFrameAlike) {
    const Case& c = GetParam();
    testing_support::TestWorld t;
    play(t, c);
    if (HasFatalFailure()) return;
    host::render::FrameRenderer cairo(t.world, Backend::Cairo);
    host::render::FrameRenderer gl(t.world, Backend::Gl);
    std::string error;
    ASSERT_TRUE(cairo.render(error)) << error;
    ASSERT_TRUE(gl.render(error)) << error;
    ASSERT_FALSE(gl.drawData().layer.empty());
    const Comparison result = compare(Picture::of(cairo), Picture::of(gl));
    EXPECT_LT(result.mean, kMeanBound) << c.name;
    RecordProperty("mean_difference", std::to_string(result.mean));
    RecordProperty("worst_region", std::to_string(result.worstRegion));
    EXPECT_LT(result.worstRegion, kRegionBound) << c.name << ": the region at " << result.worstAt;

    // Every text of the frame takes the same width in both, within two pixels.
    host::render::TextPainter pango;
    host::render::GlyphAtlas atlas;
    ASSERT_TRUE(atlas.load(std::string(GAME_RESOURCE_DIR) + "/fonts/glyphs.sdf", error)) << error;
    host::render::AtlasText fromAtlas(atlas);
    for (const auto& step : cairo.drawData().layer) {
        if (step.kind != host::render::Draw2D::Kind::Text) continue;
        const std::string_view text = cairo.drawData().text(step);
        const float a = pango.width(text, step.look.size, step.look.bold);
        const float b = fromAtlas.width(text, step.look.size, step.look.bold);
        EXPECT_NEAR(a, b, 2.0f) << c.name << ": \"" << text << "\" at " << step.look.size << " px";
    }
}

std::vector<Case> cases() {
    std::vector<Case> list;
    for (const char* scene : {"Startup", "Menu", "AdBreak", "PrivacyChoices", "MainMenuEvo", "AnimationDemo",
                              "BigHouseEvo", "BigTownEvo", "BigCastleEvo", "BigIslandEvo", "BigBeach"})
        list.push_back(Case{scene, scene, 1.0f, nullptr, nullptr});
    list.push_back(Case{"BigTownEvoWalking", "BigTownEvo", 2.0f,
                        [](host::World& w, int frame) {
                            if (frame == 0) {
                                w.input().setAxis("Vertical", 1.0f);
                                w.input().setAxis("Horizontal", 0.4f);
                            }
                        },
                        nullptr});
    list.push_back(Case{"Interstitial", "Menu", 10.0f,
                        // The menu loads its interstitial; the first level's button shows it.
                        [](host::World& w, int frame) {
                            if (frame == 60) host::pointerDown(w, {640.0f, 190.0f});
                            if (frame == 61) host::pointerUp(w, {640.0f, 190.0f});
                        },
                        [](host::World& w) { return w.ads().shownInterstitial() != 0; }});
    // A tap on the flag opens the keyboard; "no" is typed on it.
    list.push_back(Case{"Keyboard", "Startup", 2.0f,
                        [](host::World& w, int frame) {
                            if (frame == 30) host::pointerDown(w, {30.0f, 30.0f});
                            if (frame == 31) host::pointerUp(w, {30.0f, 30.0f});
                        },
                        [](host::World& w) {
                            const host::TouchScreenKeyboard* k = w.gui().keyboard();
                            return k != nullptr && k->active();
                        }});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Frames, BackendComparison, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

/// A context with a surface, as a browser canvas has: an EGL pbuffer of the screen's size whose
/// default framebuffer takes the frame straight; with or without alpha (a canvas made opaque).
class PbufferContext : public host::render::GlContext {
public:
    ~PbufferContext() override {
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    }
    bool open(int width, int height, int alphaBits) {
        const auto platformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (platformDisplay == nullptr) return false;
        display_ = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || eglInitialize(display_, nullptr, nullptr) != EGL_TRUE) return false;
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES3_BIT,
                                     EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     alphaBits,
                                     EGL_DEPTH_SIZE,
                                     24,
                                     EGL_NONE};
        // The sizes asked for are least sizes: the first configuration of exactly these, as a
        // canvas has (not one of ten bits a channel).
        EGLConfig configs[64] = {};
        EGLint count = 0;
        if (eglChooseConfig(display_, attributes, configs, 64, &count) != EGL_TRUE) return false;
        EGLConfig config = nullptr;
        for (int i = 0; i < count && config == nullptr; ++i) {
            EGLint red = -1, alpha = -1;
            eglGetConfigAttrib(display_, configs[i], EGL_RED_SIZE, &red);
            eglGetConfigAttrib(display_, configs[i], EGL_ALPHA_SIZE, &alpha);
            if (red == 8 && alpha == alphaBits) config = configs[i];
        }
        if (config == nullptr) return false;
        const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, version);
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, size);
        std::string error;
        return context_ != EGL_NO_CONTEXT && surface_ != EGL_NO_SURFACE && makeCurrent(error);
    }
    bool makeCurrent(std::string& error) override {
        if (eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE) return true;
        error = "cannot use the pbuffer's context";
        return false;
    }
    bool drawsToSurface() const override { return true; }
    bool present(std::string&) override { return true; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
};

/// How the surface is made and drawn into.
struct SurfaceKind {
    const char* name;
    int samples;
    int alphaBits;
    /// Drawn the surface's way up, the samples of an edge pixel fall a little differently: the
    /// walk in town measures a mean of 0.08 with four (upside down, 38).
    double meanBound;
};

void PrintTo(const SurfaceKind& k, std::ostream* os) {
    *os << k.samples << " samples, " << k.alphaBits << " alpha bits";
}

/// A frame on a kind of surface.
using SurfaceCase = std::tuple<Case, SurfaceKind>;

class GlOnASurface : public testing::TestWithParam<SurfaceCase> {};

// Straight into a surface's default framebuffer (whose first row is its bottom), the gl backend
// draws what it draws into a picture of its own: the same way up, clipped text in its box. With
// samples the frame is drawn into a multisampled framebuffer first and resolved into the surface,
// which must neither turn it over nor fail on a surface of another format.
TEST_P(GlOnASurface, DrawsWhatItsOwnPictureShows) {
    const auto& [c, kind] = GetParam();
    testing_support::TestWorld t;
    play(t, c);
    if (HasFatalFailure()) return;
    auto surface = std::make_shared<PbufferContext>();
    if (!surface->open(1280, 720, kind.alphaBits)) GTEST_SKIP() << "no EGL pbuffer of this kind here";
    host::render::FrameRenderer own(t.world, Backend::Gl);
    host::render::FrameRenderer onSurface(t.world, Backend::Gl);
    own.setGlSamples(kind.samples);
    onSurface.setGlSamples(kind.samples);
    onSurface.setGlContext(surface);
    std::string error;
    ASSERT_TRUE(own.render(error)) << error;
    ASSERT_TRUE(onSurface.render(error)) << error;
    const Comparison result = compare(Picture::of(own), Picture::of(onSurface));
    EXPECT_LT(result.mean, kind.meanBound) << c.name;
    EXPECT_LT(result.worstRegion, 4.0) << c.name << ": the region at " << result.worstAt;
}

std::vector<Case> surfaceCases() {
    std::vector<Case> list;
    for (const Case& c : cases()) {
        const std::string name = c.name;
        if (name == "BigTownEvoWalking" || name == "Keyboard" || name == "Menu") list.push_back(c);
    }
    return list;
}

const SurfaceKind kSurfaceKinds[] = {
    {"", 0, 8, 0.1},
    {"4Samples", 4, 8, 0.4},
    {"4SamplesOpaque", 4, 0, 0.4},
};

INSTANTIATE_TEST_SUITE_P(Frames, GlOnASurface,
                         testing::Combine(testing::ValuesIn(surfaceCases()), testing::ValuesIn(kSurfaceKinds)),
                         [](const testing::TestParamInfo<SurfaceCase>& param) {
                             const SurfaceKind& kind = std::get<1>(param.param);
                             return std::string(std::get<0>(param.param).name) +
                                    (*kind.name != '\0' ? std::string("_") + kind.name : "");
                         });

}  // namespace

namespace {

// Long words of longer languages on a narrow button: both backends set them smaller by the same
// rule, to about the same size, and the atlas's glyphs stay inside the box.
TEST(BackendTextFit, LongWordsShrinkAlikeAndStayInTheirBox) {
    struct FitCase {
        const char* text;
        host::Rect box;
        bool wrap;
    };
    const FitCase cases[] = {
        {"Datenschutzeinstellungen", {10.0f, 20.0f, 250.0f, 40.0f}, true},
        {"Datenschutzeinstellungen verwalten", {10.0f, 20.0f, 260.0f, 60.0f}, true},
        {"Yksityisyysasetukset", {0.0f, 0.0f, 200.0f, 36.0f}, false},
        {"Adatvédelmi beállítások", {5.0f, 5.0f, 150.0f, 64.0f}, true},
    };
    std::string error;
    host::render::TextPainter pango;
    host::render::GlyphAtlas atlas;
    ASSERT_TRUE(atlas.load(std::string(GAME_RESOURCE_DIR) + "/fonts/glyphs.sdf", error)) << error;
    host::render::AtlasText fromAtlas(atlas);
    std::vector<host::render::GlyphQuad> quads;
    for (const FitCase& c : cases) {
        host::render::TextLook look;
        look.size = 24.0f;
        look.alignment = host::TextAnchor::MiddleCenter;
        look.wrap = c.wrap;
        look.padding = 4.0f;
        look.fit = true;
        const host::render::TextFit a = pango.fit(c.box, c.text, look);
        const host::render::TextFit b = fromAtlas.fit(c.box, c.text, look);
        ASSERT_TRUE(a.fits && b.fits) << c.text << ": " << a.size << " and " << b.size << " px";
        EXPECT_LT(a.size, look.size) << c.text << ": too short to need fitting";
        EXPECT_NEAR(a.size, b.size, 0.04f * look.size) << c.text;

        quads.clear();
        fromAtlas.layout(c.box, c.text, look, quads);
        ASSERT_FALSE(quads.empty()) << c.text;
        // A glyph's quad carries the distance field's margin around its ink.
        const float margin = atlas.spread() * b.size / atlas.em() + 1.0f;
        for (const host::render::GlyphQuad& q : quads) {
            EXPECT_GE(q.rect.x + margin, c.box.x) << c.text;
            EXPECT_LE(q.rect.x + q.rect.width - margin, c.box.x + c.box.width) << c.text;
            EXPECT_GE(q.rect.y + margin, c.box.y) << c.text;
            EXPECT_LE(q.rect.y + q.rect.height - margin, c.box.y + c.box.height) << c.text;
        }
    }
}

}  // namespace
