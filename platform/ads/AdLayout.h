#pragma once

#include "platform/ads/AdTypes.h"
#include "platform/math/Math.h"

namespace host::ads {

/// Where the host draws the ads of an SDK that does not draw its own, on a screen of `width` x
/// `height` pixels, origin top-left: the drawing and the player's taps read the same rectangles.

/// The close button in the top-right corner of an interstitial, around its drawn X.
Rect interstitialCloseButton(float width, float height);
/// A banner of the size at the top or bottom of the screen, centred; a smart banner spans the
/// width and is 32, 50 or 90 density-independent pixels high by the screen's height, as on a phone.
Rect bannerRect(AdSize size, AdPosition position, float width, float height, float dpi);

}  // namespace host::ads
