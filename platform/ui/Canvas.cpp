/*
 * Turns a screen size into the scale of the canvas layout.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

namespace host {

float Canvas::scaleFactor(Vec2 screenPixels) const {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenPixels.x <= 0.0f ||
        screenPixels.y <= 0.0f)
        return 1.0f;
    // A 1920x720 screen against 1280x720 has ratios 1.5 and 1, giving exp(0.5 * ln 1.5), about
    // 1.22.
    const float lw = std::log(screenPixels.x / referenceResolution.x);
    const float lh = std::log(screenPixels.y / referenceResolution.y);
    return std::exp(0.5f * lw + 0.5f * lh);
}

}  // namespace host
