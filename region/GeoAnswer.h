#pragma once

#include <optional>
#include <string>
#include <string_view>

/// What an IP-geolocation answer yields. Each member is read on its own; an empty one could not
/// be read from the text.
struct GeoAnswer {
    /// Two ASCII letters, in upper case ("de" in the answer is DE).
    std::optional<std::string> countryCode;
    std::optional<float> longitude;
    std::optional<float> latitude;
};

/// Reads `..."countryCode":"DE",...,"longitude":"13.4",...,"latitude":"52.5",...`. Keys are found
/// as substrings (so "geoplugin_countryCode" matches too), the first occurrence counts, and the
/// value sits at a fixed offset after the key, ending before the character that precedes the next
/// comma. Never reads outside the text: a missing key, no comma or a text too short leaves the
/// member empty, as does a code that is not two ASCII letters between quotes or a value that is
/// not a number.
GeoAnswer parseGeoAnswer(std::string_view text);

/// Where the JSON reader finds each member: a key of the top-level object, or a path of keys
/// joined by "." into nested objects ("location.latitude").
struct GeoJsonKeys {
    std::string countryCode = "countryCode";
    std::string latitude = "latitude";
    std::string longitude = "longitude";
};

/// Reads an answer that is a JSON object, whatever its spacing and member order. A coordinate
/// may be a number or a string in the invariant number format; the code is a string of two ASCII
/// letters. Text that is not JSON, or a member that is missing or of another kind, leaves the
/// member empty.
GeoAnswer parseGeoAnswerJson(std::string_view text, const GeoJsonKeys& keys);
