/*
 * Converts styles to and from JSON and measures a line of text by fixed metrics. parse turns text
 * into a JSON value, and fromJson checks it member by member, filling a default style and stopping
 * at the first bad member with a reason in error. toJson writes the same keys back, and one name
 * table serves both directions of the anchor conversion.
 */
#include "platform/gui/GuiStyle.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/text/Numbers.h"
#include "platform/text/Utf8.h"

namespace host {

namespace {

constexpr std::array<std::pair<TextAnchor, std::string_view>, 9> kAnchorNames{{
    {TextAnchor::UpperLeft, "UpperLeft"},
    {TextAnchor::UpperCenter, "UpperCenter"},
    {TextAnchor::UpperRight, "UpperRight"},
    {TextAnchor::MiddleLeft, "MiddleLeft"},
    {TextAnchor::MiddleCenter, "MiddleCenter"},
    {TextAnchor::MiddleRight, "MiddleRight"},
    {TextAnchor::LowerLeft, "LowerLeft"},
    {TextAnchor::LowerCenter, "LowerCenter"},
    {TextAnchor::LowerRight, "LowerRight"},
}};

std::size_t codePointCount(std::string_view text) { return host::utf8::length(text); }

// A missing key counts as success and leaves out as it was; false means the key is there but
// unusable, with the reason in error. The type check comes first because get<double> throws on a
// value that is not a number.
bool readNumber(const nlohmann::json& j, const char* key, float& out, std::string& error) {
    const auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number() || !toFiniteFloat(it->get<double>(), out)) {
        error = std::string("\"") + key + "\" must be a finite number that fits a 32-bit float";
        return false;
    }
    return true;
}

}  // namespace

std::optional<TextAnchor> textAnchorFromName(std::string_view name) {
    for (const auto& [anchor, text] : kAnchorNames) {
        if (text == name) return anchor;
    }
    return std::nullopt;
}

std::string_view textAnchorName(TextAnchor anchor) {
    for (const auto& [a, text] : kAnchorNames) {
        if (a == anchor) return text;
    }
    // Reached only for a value outside the enumerators, since the table holds all nine.
    return "UpperLeft";
}

// Four characters at the default size 14 with padding 4 give a width of 4 * 14 * 0.5 + 8 = 36 and
// a height of 14 * 1.25 + 8 = 25.5.
Vec2 GuiStyle::calcSize(std::string_view text) const {
    const float size = static_cast<float>(effectiveFontSize());
    const float width = static_cast<float>(codePointCount(text)) * size * 0.5f;
    return {width + 2.0f * padding, size * 1.25f + 2.0f * padding};
}

std::optional<GuiStyle> GuiStyle::parse(std::string_view json, std::string& error) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    return fromJson(j, error);
}

std::optional<GuiStyle> GuiStyle::fromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a style must be a JSON object";
        return std::nullopt;
    }
    GuiStyle style;
    if (const auto it = j.find("fontSize"); it != j.end()) {
        // The range is checked as long long before narrowing to int, so 5000000000 is refused
        // rather than cut to fit. 16.0 is refused too, as JSON with a fraction is stored as a
        // float.
        if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000) {
            error = "\"fontSize\" must be an integer from 0 to 1000";
            return std::nullopt;
        }
        style.fontSize = it->get<int>();
    }
    if (const auto it = j.find("color"); it != j.end()) {
        if (!it->is_array() || (it->size() != 3 && it->size() != 4)) {
            error = "\"color\" must be a list of 3 or 4 numbers";
            return std::nullopt;
        }
        // With three numbers the loop ends before alpha, which keeps its default of 1.
        for (std::size_t i = 0; i < it->size(); ++i) {
            float channel = 0.0f;
            if (!(*it)[i].is_number() || !toFiniteFloat((*it)[i].get<double>(), channel)) {
                error = "\"color\" must be a list of 3 or 4 finite numbers";
                return std::nullopt;
            }
            style.color[static_cast<int>(i)] = channel;
        }
    }
    if (const auto it = j.find("alignment"); it != j.end()) {
        // A value that is not a string and an unknown name both end up empty here and share one
        // error.
        const auto anchor = it->is_string() ? textAnchorFromName(it->get<std::string>()) : std::nullopt;
        if (!anchor) {
            error = "\"alignment\" must name a text anchor such as \"MiddleLeft\"";
            return std::nullopt;
        }
        style.alignment = *anchor;
    }
    if (const auto it = j.find("wordWrap"); it != j.end()) {
        if (!it->is_boolean()) {
            error = "\"wordWrap\" must be true or false";
            return std::nullopt;
        }
        style.wordWrap = it->get<bool>();
    }
    // A bad padding stops the check before margin is read, so error names the first bad member.
    if (!readNumber(j, "padding", style.padding, error) || !readNumber(j, "margin", style.margin, error)) {
        return std::nullopt;
    }
    return style;
}

nlohmann::json GuiStyle::toJson() const {
    return nlohmann::json{
        {"fontSize", fontSize},
        {"color", {plainNumber(color.r), plainNumber(color.g), plainNumber(color.b), plainNumber(color.a)}},
        {"alignment", std::string(textAnchorName(alignment))},
        {"wordWrap", wordWrap},
        {"padding", plainNumber(padding)},
        {"margin", plainNumber(margin)}};
}

}  // namespace host
