#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/TypeRegistry.h"
#include "platform/gui/GuiStyle.h"
#include "platform/math/Math.h"

namespace host {

/// A colour set in a scene: straight (not premultiplied) red, green, blue and alpha in 0..1.
struct Color {
    Vec4 rgba{1.0f, 1.0f, 1.0f, 1.0f};

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0f) : rgba(r, g, b, a) {}
    bool operator==(const Color&) const = default;
};

/// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static bool read(const nlohmann::json& j, Color& out, LoadContext&, std::string& error);
};

/// "MiddleCenter" and the other anchor names.
template <>
struct FieldCodec<TextAnchor> {
    static bool read(const nlohmann::json& j, TextAnchor& out, LoadContext&, std::string& error);
};

}  // namespace host
