/*
 * Picks a density level from the screen's dots per inch and builds the GUI matrix and rectangles
 * that go with it. awake sets currentLevel, and levelIndex fits it to the path and scale lists,
 * whose lengths may differ. update recomputes matrixCenter and then matrix when their inputs
 * change. The corner and centre methods subtract matrixCenter because matrix adds it back, so
 * their results are meant for drawing under that matrix. instance and ScreenCtrlLink find the
 * object and cache it.
 */
#include "region/ScreenCtrl.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Device.h"
#include "platform/core/Input.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/log/Log.h"
#include "platform/text/Numbers.h"

host::Ref<ScreenCtrl> ScreenCtrl::s_Instance;

namespace {

// Has static storage because ResourcePath returns a reference, which must outlive the call.
const std::string kNoPath;

/// 16 finite numbers, row by row (m00, m01, m02, m03, m10, ...).
bool readMatrix(host::Component& c, const nlohmann::json& j, host::LoadContext&, std::string& error) {
    if (!j.is_array() || j.size() != 16) {
        error = "expected a list of 16 numbers, row by row";
        return false;
    }
    // Filled as a local and stored only after the last number passes, so a bad list leaves the
    // component's matrix as it was.
    host::Mat4 m{1.0f};
    for (std::size_t i = 0; i < 16; ++i) {
        if (!j[i].is_number() || !std::isfinite(j[i].get<float>())) {
            error = "expected a list of 16 numbers, row by row";
            return false;
        }
        // GLM stores columns: element (row r, column c) is m[c][r].
        m[static_cast<int>(i % 4)][static_cast<int>(i / 4)] = j[i].get<float>();
    }
    static_cast<ScreenCtrl&>(c).matrix = m;
    return true;
}

// Writes in the order readMatrix expects: i = 3 takes m[3][0], the x translation, so a saved
// matrix loads back unchanged in layout.
void writeMatrix(const host::Component& c, const host::SaveContext&, nlohmann::json& out) {
    const host::Mat4& m = static_cast<const ScreenCtrl&>(c).matrix;
    out = nlohmann::json::array();
    for (int i = 0; i < 16; ++i) out.push_back(host::plainNumber(m[i % 4][i / 4]));
}

}  // namespace

// The prev and saved fields are not described, so they keep their initial values after a load.
// With the default angle and scale the first update therefore rebuilds matrix, whatever was loaded
// into it.
void ScreenCtrl::describe(host::TypeBuilder<ScreenCtrl>& t) {
    t.field("dpi", &ScreenCtrl::dpi)
        .field("resourcePath", &ScreenCtrl::resourcePath)
        .field("scaleFactor", &ScreenCtrl::scaleFactor)
        .field("currentLevel", &ScreenCtrl::currentLevel)
        .field("centerMatrixOnScreen", &ScreenCtrl::centerMatrixOnScreen)
        .field("matrix", host::FieldSetter(readMatrix), host::FieldGetter(writeMatrix), "matrix")
        .field("matrixAngle", &ScreenCtrl::matrixAngle)
        .field("matrixCenter", &ScreenCtrl::matrixCenter)
        .field("matrixCenterOffset", &ScreenCtrl::matrixCenterOffset)
        .field("matrixScale", &ScreenCtrl::matrixScale)
        .field("showDebugInfo", &ScreenCtrl::showDebugInfo);
}

ScreenCtrl* ScreenCtrl::instance(host::World& world) {
    // The cache is shared by every world of the process; one that belongs to another world is stale.
    if (!s_Instance || &s_Instance->world() != &world) s_Instance = world.findObjectOfType<ScreenCtrl>();
    if (!s_Instance) {
        world.log().warning(
            "Could not locate an ScreenCtrl object. You have to have exactly one ScreenCtrl in the scene.");
        return nullptr;
    }
    return s_Instance.get();
}

// missing_ is set by the first miss and never cleared, so one link warns at most once. After that
// it searches the world directly, past the warning in instance, and still picks up an object that
// appears later.
ScreenCtrl* ScreenCtrlLink::get(host::World& world) {
    if (!screen_) {
        if (missing_) {
            screen_ = world.findObjectOfType<ScreenCtrl>();
        } else {
            screen_ = ScreenCtrl::instance(world);
            missing_ = !screen_;
        }
    }
    return screen_.get();
}

// Clamps instead of failing: level 1 with a one-entry list gives 0, and a negative level gives 0
// too. The result is signed so that -1 can stand for an empty list, which callers must test before
// indexing.
std::ptrdiff_t ScreenCtrl::levelIndex(std::size_t size) const {
    if (size == 0) return -1;
    if (currentLevel < 0) return 0;
    const auto level = static_cast<std::size_t>(currentLevel);
    return static_cast<std::ptrdiff_t>(level < size ? level : size - 1);
}

// The reference points into resourcePath itself, so it must not be kept across a change of that
// list.
const std::string& ScreenCtrl::ResourcePath() const {
    const std::ptrdiff_t i = levelIndex(resourcePath.size());
    return i < 0 ? kNoPath : resourcePath[static_cast<std::size_t>(i)];
}

float ScreenCtrl::ScaleFactor() const {
    const std::ptrdiff_t i = levelIndex(scaleFactor.size());
    return i < 0 ? 1.0f : scaleFactor[static_cast<std::size_t>(i)];
}

float ScreenCtrl::screenWidth() const { return static_cast<float>(world().screen().width); }
float ScreenCtrl::screenHeight() const { return static_cast<float>(world().screen().height); }

void ScreenCtrl::awake() {
    const host::Screen& screen = world().screen();
    log().info("ScreenCtrl: " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + " @ " +
               host::formatPlain(input().dpi()) + " dpi");
    const float density = input().dpi();
    // A density of 1 or less is not taken as a reading and leaves currentLevel as the scene set
    // it. With the default thresholds 0 and 210, 96 dpi gives level 0 and 326 dpi level 1; exactly
    // 210 stays at level 0, as the comparison is strict.
    if (density > 1.0f) {
        // No early exit: the last exceeded threshold in list order wins.
        for (std::size_t i = 0; i < dpi.size(); ++i) {
            if (density > dpi[i]) currentLevel = static_cast<std::int32_t>(i);
        }
    }
}

void ScreenCtrl::update() {
    const host::Screen& screen = world().screen();
    const bool sameCentre = screen.width == savedScreenWidth && screen.height == savedScreenHeight &&
                            matrixCenterOffset == prevMatrixCenterOffset;
    // The centre comes before the matrix test below, so a resized screen reaches matrix in the
    // same frame.
    if (!sameCentre) {
        // With the flag off, matrixCenter keeps whatever value it was given. Rounding puts the
        // centre on whole pixels: a width of 1281 gives 640.5 and so 640, before the offset is
        // added.
        if (centerMatrixOnScreen) {
            matrixCenter.x = host::roundHalfEven(screenWidth() * 0.5f) + matrixCenterOffset.x;
            matrixCenter.y = host::roundHalfEven(screenHeight() * 0.5f) + matrixCenterOffset.y;
        }
        savedScreenWidth = screen.width;
        savedScreenHeight = screen.height;
        prevMatrixCenterOffset = matrixCenterOffset;
    }

    const bool angleChanged = matrixAngle != prevMatrixAngle;
    // The rotation is kept between frames, so a move or a change of scale reuses it without
    // converting the angle again.
    if (angleChanged) quat = host::eulerToQuat(host::Vec3(0.0f, 0.0f, matrixAngle));
    if (angleChanged || matrixCenter != prevMatrixCenter || matrixScale != prevMatrixScale) {
        matrix = host::trs(matrixCenter, quat, matrixScale);
        prevMatrixAngle = matrixAngle;
        prevMatrixCenter = matrixCenter;
        prevMatrixScale = matrixScale;
    }
}

void ScreenCtrl::onGui() {
    if (!showDebugInfo) return;
    const host::Screen& screen = world().screen();
    const float density = input().dpi();
    // Rebuilt only when what it shows changes, so passes do not format text.
    if (debugText_.empty() || screen.width != debugWidth_ || screen.height != debugHeight_ || density != debugDpi_) {
        debugText_ = DebugInfoText();
        debugWidth_ = screen.width;
        debugHeight_ = screen.height;
        debugDpi_ = density;
    }
    host::Gui& gui = world().gui();
    // DebugInfoRect is relative to the matrix centre, so the matrix has to be set before the label
    // is drawn.
    gui.setMatrix(matrix);
    gui.label(DebugInfoRect(), debugText_);
}

host::Rect ScreenCtrl::DebugInfoRect() const { return ScaledRectBottomRight(5.0f, 5.0f, 200.0f, 40.0f); }

std::string ScreenCtrl::DebugInfoText() const {
    const host::Screen& screen = world().screen();
    return std::to_string(screen.width) + "x" + std::to_string(screen.height) + "px @ " +
           host::formatFixed2(input().dpi()) + " dpi";
}

// The first term is the screen centre as seen from matrixCenter; it is 0 without an offset and
// otherwise cancels it, so the rectangle stays centred on the screen. A base of (0, 0, 100, 40) at
// scale 2 and no offset gives (-100, -40, 200, 80).
host::Rect ScreenCtrl::ScaledRectCenter(host::Rect baseRect) const {
    const float s = ScaleFactor();
    return {(host::roundHalfEven(screenWidth() * 0.5f) - matrixCenter.x) +
                (baseRect.x - host::roundHalfEven(baseRect.width * 0.5f)) * s,
            (host::roundHalfEven(screenHeight() * 0.5f) - matrixCenter.y) +
                (baseRect.y - host::roundHalfEven(baseRect.height * 0.5f)) * s,
            baseRect.width * s, baseRect.height * s};
}

// Scales only, without subtracting the matrix centre, unlike the corner and centre versions.
host::Rect ScreenCtrl::ScaledRect(host::Rect baseRect) const {
    const float s = ScaleFactor();
    return {baseRect.x * s, baseRect.y * s, baseRect.width * s, baseRect.height * s};
}

host::Rect ScreenCtrl::ScaledRectTopLeft(host::Rect baseRect) const {
    const float s = ScaleFactor();
    return {baseRect.x * s - matrixCenter.x, baseRect.y * s - matrixCenter.y, baseRect.width * s, baseRect.height * s};
}

host::Rect ScreenCtrl::ScaledRectTopRight(host::Rect baseRect) const {
    const float s = ScaleFactor();
    return {(screenWidth() - matrixCenter.x) - (baseRect.x + baseRect.width) * s, baseRect.y * s - matrixCenter.y,
            baseRect.width * s, baseRect.height * s};
}

host::Rect ScreenCtrl::ScaledRectBottomLeft(host::Rect baseRect) const {
    const float s = ScaleFactor();
    return {baseRect.x * s - matrixCenter.x, (screenHeight() - matrixCenter.y) - (baseRect.y + baseRect.height) * s,
            baseRect.width * s, baseRect.height * s};
}

// The far edges are measured inwards, so the size counts along with the distance. On 1280x720 with
// the centre at (640, 360) and scale 2, (5, 5, 200, 40) gives x = 640 - 410 = 230 and y = 360 - 90
// = 270, sized 400 by 80. Its right edge lands at 640 + 230 + 400 = 1270, which is 10 pixels from
// the border.
host::Rect ScreenCtrl::ScaledRectBottomRight(host::Rect baseRect) const {
    const float s = ScaleFactor();
    return {(screenWidth() - matrixCenter.x) - (baseRect.x + baseRect.width) * s,
            (screenHeight() - matrixCenter.y) - (baseRect.y + baseRect.height) * s, baseRect.width * s,
            baseRect.height * s};
}

host::Rect ScreenCtrl::ScaledRectCenter(float x, float y, float width, float height) const {
    return ScaledRectCenter(host::Rect{x, y, width, height});
}
host::Rect ScreenCtrl::ScaledRect(float x, float y, float width, float height) const {
    return ScaledRect(host::Rect{x, y, width, height});
}
host::Rect ScreenCtrl::ScaledRectTopLeft(float xDistanceFromCorner, float yDistanceFromCorner, float width,
                                         float height) const {
    return ScaledRectTopLeft(host::Rect{xDistanceFromCorner, yDistanceFromCorner, width, height});
}
host::Rect ScreenCtrl::ScaledRectTopRight(float xDistanceFromCorner, float yDistanceFromCorner, float width,
                                          float height) const {
    return ScaledRectTopRight(host::Rect{xDistanceFromCorner, yDistanceFromCorner, width, height});
}
host::Rect ScreenCtrl::ScaledRectBottomLeft(float xDistanceFromCorner, float yDistanceFromCorner, float width,
                                            float height) const {
    return ScaledRectBottomLeft(host::Rect{xDistanceFromCorner, yDistanceFromCorner, width, height});
}
host::Rect ScreenCtrl::ScaledRectBottomRight(float xDistanceFromCorner, float yDistanceFromCorner, float width,
                                             float height) const {
    return ScaledRectBottomRight(host::Rect{xDistanceFromCorner, yDistanceFromCorner, width, height});
}

// Covers the screen exactly while matrix only translates; matrixAngle and a matrixScale other than
// 1 would turn or resize it.
host::Rect ScreenCtrl::FullScreenRect() const {
    return {-matrixCenter.x, -matrixCenter.y, screenWidth(), screenHeight()};
}

host::Vec2 ScreenCtrl::ScaledVector2(host::Vec2 baseVector2) const { return baseVector2 * ScaleFactor(); }
host::Vec2 ScreenCtrl::ScaledVector2(float x, float y) const { return ScaledVector2(host::Vec2(x, y)); }

// The y flip turns the bottom-left origin into the top-left one of the GUI before the matrix is
// undone. On 1280x720 with a matrix that only moves by (640, 360), the input (0, 720) becomes (0,
// 0) and then (-640, -360), the corner of FullScreenRect. matrix must be invertible, so no part of
// matrixScale may be 0.
host::Vec2 ScreenCtrl::AlignInput(host::Vec2 input) const {
    const host::Vec3 p =
        host::transformPoint(host::affineInverse(matrix), host::Vec3(input.x, screenHeight() - input.y, 0.0f));
    return {p.x, p.y};
}
