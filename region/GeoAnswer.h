#pragma once

#include <optional>
#include <string>
#include <string_view>

/// What an IP-geolocation answer yields. Each member is read on its own; an empty one could not
/// be read from the text.
struct GeoAnswer {
    /// Two ASCII letters, as the answer wrote them.
    std::optional<std::string> countryCode;
    std::optional<float> longitude;
    std::optional<float> latitude;
};

/// Reads `..."countryCode":"DE",...,"longitude":"13.4",...,"latitude":"52.5",...`. Keys are found
/// as substrings (so "geoplugin_countryCode" matches too), the first occurrence counts, and the
/// value sits at a fixed offset after the key, ending before the character that precedes the next
/// comma. Never reads outside the text: a missing key, no comma or a text too short leaves the
/// member empty, as does a code that is not two ASCII letters or a value that is not a number.
GeoAnswer parseGeoAnswer(std::string_view text);
