#include "region/GeoAnswer.h"

#include "region/InvariantFloat.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

} // namespace

GeoAnswer parseGeoAnswer(std::string_view text) {
    GeoAnswer answer;
    constexpr std::string_view kCodeKey = "countryCode";
    if (const std::size_t at = text.find(kCodeKey); at != std::string_view::npos) {
        const std::size_t start = at + kCodeKey.size() + 3;
        if (start + 2 <= text.size() && isAsciiLetter(text[start]) && isAsciiLetter(text[start + 1])) {
            answer.countryCode = std::string(text.substr(start, 2));
        }
    }
    answer.longitude = coordinate(text, "longitude");
    answer.latitude = coordinate(text, "latitude");
    return answer;
}
