#pragma once

#include "platform/math/Math.h"

namespace host {

class World;

/// The player's pointer (a touch or a mouse button) at a screen point in pixels, origin top-left.
/// Each call reaches both the immediate-mode GUI (queued for the next frame's passes) and the
/// retained UI (at once, on the layout of the current state): a press takes the topmost
/// interactive control under the point, which shows pressed until the release; a release over
/// the same control activates it (Selectable::activate). What covers the game takes the pointer
/// first: an interstitial on show (its close button closes it), then the open on-screen
/// keyboard's panel (a release over the key pressed types it).
void pointerDown(World& world, Vec2 point);
void pointerUp(World& world, Vec2 point);
/// A press and a release at the same point, as a quick tap.
void pointerTap(World& world, Vec2 point);

}  // namespace host
