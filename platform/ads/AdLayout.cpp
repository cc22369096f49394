#include "platform/ads/AdLayout.h"

#include <algorithm>
#include <cmath>

namespace host::ads {

namespace {

/// The interstitial's artwork is laid out on a 720-unit square that fits the screen.
float interstitialUnit(float width, float height) { return std::min(width, height) / 720.0f; }

struct Dp {
    float width;  // 0: the screen's width
    float height;
};

Dp bannerDp(AdSize size, float screenHeightDp) {
    switch (size) {
        case AdSize::SmartBanner:
            return {0.0f, screenHeightDp <= 400.0f ? 32.0f : screenHeightDp <= 720.0f ? 50.0f : 90.0f};
        case AdSize::Banner: return {320.0f, 50.0f};
        case AdSize::LargeBanner: return {320.0f, 100.0f};
        case AdSize::MediumRectangle: return {300.0f, 250.0f};
        case AdSize::FullBanner: return {468.0f, 60.0f};
        case AdSize::Leaderboard: return {728.0f, 90.0f};
    }
    return {0.0f, 50.0f};
}

}  // namespace

Rect interstitialCloseButton(float width, float height) {
    const float u = interstitialUnit(width, height);
    const float side = 56.0f * u;
    return Rect{width - 12.0f * u - side, 12.0f * u, side, side};
}

Rect bannerRect(AdSize size, AdPosition position, float width, float height, float dpi) {
    // Density-independent pixels are 1/160 inch.
    const float perDp = (dpi > 0.0f ? dpi : 160.0f) / 160.0f;
    const Dp dp = bannerDp(size, height / perDp);
    // Whole pixels, as a view on a phone is laid out.
    const float w = std::round(dp.width > 0.0f ? std::min(width, dp.width * perDp) : width);
    const float h = std::round(std::min(height, dp.height * perDp));
    const float y = position == AdPosition::Top ? 0.0f : height - h;
    return Rect{std::round((width - w) * 0.5f), y, w, h};
}

}  // namespace host::ads
