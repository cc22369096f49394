#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/Math.h"

namespace host {

/// Where text sits inside its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// "MiddleCenter" and the other enumerator names.
std::optional<TextAnchor> textAnchorFromName(std::string_view name);
std::string_view textAnchorName(TextAnchor anchor);

/// How a control draws its text. Plain value (no heap) so draw commands can carry a copy.
struct GuiStyle {
    /// Font size used when `fontSize` is 0.
    static constexpr int kDefaultFontSize = 14;

    int fontSize = 0;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    /// Space between the rectangle's edge and its content, on every side.
    float padding = 0.0f;
    /// Space kept to neighbours in automatic layout.
    float margin = 0.0f;

    int effectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
    /// Size of one line of `text` with padding, by fixed metrics (glyph advance half the font
    /// size, line height 1.25 times it) so automatic layout is the same on every machine.
    Vec2 calcSize(std::string_view text) const;

    /// Parses a style file: {"fontSize": 16, "color": [r, g, b(, a)], "alignment": "MiddleLeft",
    /// "wordWrap": false, "padding": 0, "margin": 0}; every member optional, others ignored.
    /// Empty with a reason in `error` for malformed text or a member of the wrong kind.
    static std::optional<GuiStyle> parse(std::string_view json, std::string& error);
    /// The same from an already parsed JSON value.
    static std::optional<GuiStyle> fromJson(const nlohmann::json& j, std::string& error);
    /// Every member, as a style file would hold it.
    nlohmann::json toJson() const;

    bool operator==(const GuiStyle&) const = default;
};

}  // namespace host
