#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

/// One row of the country table: code, English name, continent, approximate position and language tags.
class CountryInfo {
public:
    /// Two-letter upper-case code; "XX" for an undetermined country.
    std::string countryCode;
    std::string countryName;
    std::string continentName;
    /// Degrees, east positive.
    float lng = 0;
    /// Degrees, north positive.
    float lat = 0;
    /// Tags such as "ca" or "ar-AE", in the order given.
    std::vector<std::string> languages;

    CountryInfo() = default;
    CountryInfo(std::string newCountryCode, std::string newCountryName, std::string newContinentName);
    CountryInfo(std::string newCountryCode, std::string newCountryName, std::string newContinentName, float newLng,
                float newLat);
    /// The tags are copied into languages one by one; the span is not kept.
    CountryInfo(std::string newCountryCode, std::string newCountryName, std::string newContinentName, float newLng,
                float newLat, std::span<const std::string_view> newLanguages);
};
