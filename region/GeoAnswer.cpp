#include "region/GeoAnswer.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/text/Ascii.h"
#include "platform/text/InvariantFloat.h"

namespace {

/// Two ASCII letters in upper case, or nothing.
std::optional<std::string> letterCode(std::string_view two) {
    if (two.size() != 2 || !host::isAsciiLetter(two[0]) || !host::isAsciiLetter(two[1])) return std::nullopt;
    return std::string{host::toAsciiUpper(two[0]), host::toAsciiUpper(two[1])};
}

/// The value after `key` + quote, colon, quote, up to the character before the next comma.
std::optional<float> coordinate(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + key.size() + 3;
    if (start >= text.size()) return std::nullopt;
    const std::size_t comma = text.find(',', start);
    // The character before the comma is the closing quote, so the value needs a comma past it.
    if (comma == std::string_view::npos || comma < start + 1) return std::nullopt;
    return parseInvariantFloat(text.substr(start, comma - start - 1));
}

const nlohmann::json* member(const nlohmann::json& root, std::string_view path) {
    const nlohmann::json* at = &root;
    while (true) {
        const std::size_t dot = path.find('.');
        const std::string key(path.substr(0, dot));
        if (!at->is_object()) return nullptr;
        const auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
        if (dot == std::string_view::npos) return at;
        path.remove_prefix(dot + 1);
    }
}

std::optional<float> jsonCoordinate(const nlohmann::json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_string()) return parseInvariantFloat(value->get_ref<const std::string&>());
    if (!value->is_number()) return std::nullopt;
    const double number = value->get<double>();
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(number);
}

}  // namespace

GeoAnswer parseGeoAnswer(std::string_view text) {
    GeoAnswer answer;
    constexpr std::string_view kCodeKey = "countryCode";
    if (const std::size_t at = text.find(kCodeKey); at != std::string_view::npos) {
        const std::size_t start = at + kCodeKey.size() + 3;
        // The value must end after its two letters: the first two of "Germany" or "AUT" would
        // name another country (Georgia, Australia) and route the player by it.
        if (start + 3 <= text.size() && text[start + 2] == '"') answer.countryCode = letterCode(text.substr(start, 2));
    }
    answer.longitude = coordinate(text, "longitude");
    answer.latitude = coordinate(text, "latitude");
    return answer;
}

GeoAnswer parseGeoAnswerJson(std::string_view text, const GeoJsonKeys& keys) {
    GeoAnswer answer;
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object()) return answer;
    if (const nlohmann::json* code = member(root, keys.countryCode); code != nullptr && code->is_string()) {
        answer.countryCode = letterCode(code->get_ref<const std::string&>());
    }
    answer.latitude = jsonCoordinate(member(root, keys.latitude));
    answer.longitude = jsonCoordinate(member(root, keys.longitude));
    return answer;
}
