/*
 * The full width is captured in start(), and each fixed step scales from that value, not from the
 * current width, so earlier resizes do not add up.
 */
#include "gameplay/LifeBarManager.h"

#include "platform/core/GlobalVariables.h"
#include "platform/log/Log.h"
#include "platform/math/Math.h"

host::Image* LifeBarManager::barImage() {
    host::Image* image = ForeGroundBarImage.get();
    if (image == nullptr && !warnedNoImage_) {
        warnedNoImage_ = true;
        log().warning("LifeBarManager: ForeGroundBarImage is not set; the health bar is not sized");
    }
    return image;
}

void LifeBarManager::start() {
    if (host::Image* image = barImage()) FullSize = image->sizeDelta().x;
}

void LifeBarManager::fixedUpdate() {
    LocalLife = globals().getFloat("Health");
    ResizeBar();
}

// With FullSize 200 and health 50 the width becomes 200 * 50 / 100 = 100.
void LifeBarManager::ResizeBar() {
    host::Image* image = barImage();
    if (image == nullptr) return;
    // Multiplied first, divided second; no clamping, so health above 100 widens the bar.
    const float w = (FullSize * LocalLife) / 100.0f;
    // The size is set as a pair, so the current height is read and written back.
    const float h = image->sizeDelta().y;
    image->setSizeDelta(host::Vec2(w, h));
}
