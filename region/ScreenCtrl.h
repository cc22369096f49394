#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

namespace host {
class World;
}

/// Adapts GUI drawing and resource loading to the screen density: picks a level (resource
/// prefix and GUI scale factor) from the dots per inch once, keeps a GUI matrix centred on the
/// screen, and places scaled rectangles relative to that centre.
class ScreenCtrl : public host::Component {
public:
    /// Density threshold of each level, in dots per inch.
    std::vector<float> dpi{0.0f, 210.0f};
    /// Resource prefix of each level, ending in "/".
    std::vector<std::string> resourcePath{"100percent/", "200percent/"};
    /// GUI scale factor of each level.
    std::vector<float> scaleFactor{1.0f, 2.0f};
    /// Index into the three lists.
    std::int32_t currentLevel = 0;
    bool centerMatrixOnScreen = true;
    /// The GUI matrix: scale by matrixScale, rotate by matrixAngle, translate to matrixCenter.
    host::Mat4 matrix{1.0f};
    /// Degrees about the axis out of the screen.
    float matrixAngle = 0.0f;
    /// Pixels; only x and y are maintained.
    host::Vec3 matrixCenter{0.0f};
    /// Added to the screen centre (x and y).
    host::Vec3 matrixCenterOffset{0.0f};
    host::Vec3 matrixScale{1.0f, 1.0f, 1.0f};
    /// Draw the density label in the GUI hook.
    bool showDebugInfo = false;

    /// The shared service of `world`, looked up among the loaded objects on first use and cached;
    /// nullptr (with a warning) when there is none.
    static ScreenCtrl* instance(host::World& world);

    /// Resource prefix of the current level. A list shorter than the level gives its last entry
    /// (the nearest level it has); an empty list gives "".
    const std::string& ResourcePath() const;
    /// GUI scale factor of the current level; the last entry for a short list, 1 for an empty one.
    float ScaleFactor() const;

    /// Centred on the rounded screen centre, scaled, moved by the scaled x and y.
    host::Rect ScaledRectCenter(host::Rect baseRect) const;
    host::Rect ScaledRect(host::Rect baseRect) const;
    /// x and y are the distances from the named corner, in unscaled units; the result is relative
    /// to the matrix centre. Likewise for the other corners.
    host::Rect ScaledRectTopLeft(host::Rect baseRect) const;
    host::Rect ScaledRectTopRight(host::Rect baseRect) const;
    host::Rect ScaledRectBottomLeft(host::Rect baseRect) const;
    host::Rect ScaledRectBottomRight(host::Rect baseRect) const;

    host::Rect ScaledRectCenter(float x, float y, float width, float height) const;
    host::Rect ScaledRect(float x, float y, float width, float height) const;
    host::Rect ScaledRectTopLeft(float xDistanceFromCorner, float yDistanceFromCorner, float width, float height) const;
    host::Rect ScaledRectTopRight(float xDistanceFromCorner, float yDistanceFromCorner, float width,
                                  float height) const;
    host::Rect ScaledRectBottomLeft(float xDistanceFromCorner, float yDistanceFromCorner, float width,
                                    float height) const;
    host::Rect ScaledRectBottomRight(float xDistanceFromCorner, float yDistanceFromCorner, float width,
                                     float height) const;

    /// The whole screen in matrix-centred coordinates.
    host::Rect FullScreenRect() const;
    host::Vec2 ScaledVector2(host::Vec2 baseVector2) const;
    host::Vec2 ScaledVector2(float x, float y) const;
    /// A screen position with its origin at the bottom-left corner, mapped under the inverse of `matrix`.
    host::Vec2 AlignInput(host::Vec2 input) const;

    /// Where the density label goes: 200 by 40 units, 5 units from the bottom-right corner.
    host::Rect DebugInfoRect() const;
    /// The density label: "1280x720px @ 96.00 dpi".
    std::string DebugInfoText() const;

    /// Chooses the level from the dots per inch, once.
    void awake() override;
    /// Keeps the matrix centre on the screen centre and the matrix in step with its parts.
    void update() override;
    /// Draws the density label under `matrix` when showDebugInfo is set.
    void onGui() override;

    static void describe(host::TypeBuilder<ScreenCtrl>& t);

private:
    /// Index into a list of `size` entries for the current level, or -1 for an empty list.
    std::ptrdiff_t levelIndex(std::size_t size) const;
    float screenWidth() const;
    float screenHeight() const;

    float prevMatrixAngle = -1.0f;
    host::Vec3 prevMatrixCenter{0.0f};
    host::Vec3 prevMatrixCenterOffset{0.0f};
    host::Vec3 prevMatrixScale{0.0f};
    host::Quat quat = host::kIdentityQuat;
    std::int32_t savedScreenWidth = 0;
    std::int32_t savedScreenHeight = 0;

    std::string debugText_;
    std::int32_t debugWidth_ = 0;
    std::int32_t debugHeight_ = 0;
    float debugDpi_ = 0.0f;

    static host::Ref<ScreenCtrl> s_Instance;
};

/// A component's cached way to the service: the first miss warns (through `instance`), later
/// misses keep looking without a warning per frame.
class ScreenCtrlLink {
public:
    ScreenCtrl* get(host::World& world);

private:
    host::Ref<ScreenCtrl> screen_;
    bool missing_ = false;
};
