#pragma once

#include <optional>

#include "platform/math/Math.h"

namespace host::web {

/// Where the game's screen sits on the page: the canvas's drawing buffer is the game's screen,
/// pixel for pixel, and its box on the page (in CSS pixels) is the largest that fits the page at
/// the screen's proportions, centred. Without a given size the screen is the page at the
/// device's pixel ratio, so the box is the whole page.
class CanvasFit {
public:
    /// The density of a ratio of 1, as phone browsers count CSS pixels.
    static constexpr float kDpiPerRatio = 160.0f;

    /// A size given by the player's settings, fixed whatever the page does; 0 leaves it to the page.
    void setFixedScreen(int width, int height) {
        fixedWidth_ = width;
        fixedHeight_ = height;
    }
    void setFixedDpi(float dpi) { fixedDpi_ = dpi; }

    /// The page's size in CSS pixels and the device's pixel ratio; odd values (zero, negative,
    /// not finite) count as the smallest page and a ratio of 1.
    void update(double pageWidth, double pageHeight, double pixelRatio);

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    float dpi() const;
    /// The canvas's box on the page, CSS pixels.
    const Rect& box() const { return box_; }
    /// Game pixels per CSS pixel.
    float cssPixel() const { return scale_; }

    /// The game's screen point under a page point; none outside the canvas.
    std::optional<Vec2> gamePoint(float pageX, float pageY) const;
    /// As gamePoint, moved to the nearest edge when outside: a finger lifted off the canvas
    /// still ends its press.
    Vec2 clampedGamePoint(float pageX, float pageY) const;
    /// A rectangle of the game's screen as CSS pixels of the page.
    Rect pageRect(const Rect& game) const;

private:
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    float fixedDpi_ = 0.0f;
    double ratio_ = 1.0;
    int screenWidth_ = 1;
    int screenHeight_ = 1;
    Rect box_{0.0f, 0.0f, 1.0f, 1.0f};
    float scale_ = 1.0f;
};

}  // namespace host::web
