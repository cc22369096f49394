#include "platform/web/CanvasFit.h"

#include <algorithm>
#include <cmath>

namespace host::web {

namespace {

// The longest side the renderer draws; a page larger than that is shown scaled.
constexpr int kMaxSide = 8192;

double sane(double value, double fallback) { return std::isfinite(value) && value > 0.0 ? value : fallback; }

int side(double pixels) { return static_cast<int>(std::clamp(std::lround(pixels), 1L, static_cast<long>(kMaxSide))); }

}  // namespace

void CanvasFit::update(double pageWidth, double pageHeight, double pixelRatio) {
    ratio_ = sane(pixelRatio, 1.0);
    const double w = sane(pageWidth, 1.0);
    const double h = sane(pageHeight, 1.0);
    if (fixedWidth_ > 0 && fixedHeight_ > 0) {
        screenWidth_ = std::min(fixedWidth_, kMaxSide);
        screenHeight_ = std::min(fixedHeight_, kMaxSide);
    } else {
        // A page larger than the renderer draws keeps its proportions, drawn at less than a pixel per pixel.
        const double shrink = std::min(1.0, kMaxSide / std::max(w * ratio_, h * ratio_));
        screenWidth_ = side(w * ratio_ * shrink);
        screenHeight_ = side(h * ratio_ * shrink);
    }
    // CSS pixels per game pixel, the same both ways so nothing is stretched.
    const double fit = std::min(w / screenWidth_, h / screenHeight_);
    const double boxWidth = screenWidth_ * fit;
    const double boxHeight = screenHeight_ * fit;
    box_ = Rect{static_cast<float>((w - boxWidth) / 2.0), static_cast<float>((h - boxHeight) / 2.0),
                static_cast<float>(boxWidth), static_cast<float>(boxHeight)};
    scale_ = static_cast<float>(1.0 / fit);
}

float CanvasFit::dpi() const { return fixedDpi_ > 0.0f ? fixedDpi_ : kDpiPerRatio * static_cast<float>(ratio_); }

std::optional<Vec2> CanvasFit::gamePoint(float pageX, float pageY) const {
    if (!box_.contains({pageX, pageY})) return std::nullopt;
    return clampedGamePoint(pageX, pageY);
}

Vec2 CanvasFit::clampedGamePoint(float pageX, float pageY) const {
    const float x = std::clamp(pageX - box_.x, 0.0f, box_.width) * scale_;
    const float y = std::clamp(pageY - box_.y, 0.0f, box_.height) * scale_;
    // Inside the screen: a point on the far edge belongs to no pixel.
    return {std::min(x, static_cast<float>(screenWidth_) - 0.5f),
            std::min(y, static_cast<float>(screenHeight_) - 0.5f)};
}

Rect CanvasFit::pageRect(const Rect& game) const {
    return Rect{box_.x + game.x / scale_, box_.y + game.y / scale_, game.width / scale_, game.height / scale_};
}

}  // namespace host::web
