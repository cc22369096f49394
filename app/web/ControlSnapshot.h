#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/Math.h"

namespace host {
class World;
namespace web {
class CanvasFit;
}
}  // namespace host

/// What a test driving the page needs to find the controls to tap: every button, toggle and
/// input field of the retained UI that is active in the hierarchy, in drawing order, with its
/// rectangle in CSS pixels of the page.
class ControlSnapshot {
public:
    /// {scene, time, frames, screen {width, height, dpi}, cssPixel, controls [...], prefs {...}};
    /// each control {path, kind, rect {x, y, width, height}, interactable, hit, and isOn for a
    /// toggle}: `hit` says whether a tap at its centre reaches it (nothing drawn over it takes it).
    static nlohmann::json of(host::World& world, const host::web::CanvasFit& fit);
    /// The page rectangle of the retained-UI object at `path`; none when it is not laid out.
    static std::optional<host::Rect> rectOf(host::World& world, const host::web::CanvasFit& fit, std::string_view path);
};
