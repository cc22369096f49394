/*
 * Fills rows of the country table: strings arrive by value and are moved into the members, and the
 * longest constructor builds on the five-argument one.
 */
#include "region/CountryInfo.h"

#include <utility>

// Leaves lng and lat at 0 and languages empty through the member defaults.
CountryInfo::CountryInfo(std::string newCountryCode, std::string newCountryName, std::string newContinentName)
    : countryCode(std::move(newCountryCode)),
      countryName(std::move(newCountryName)),
      continentName(std::move(newContinentName)) {}

CountryInfo::CountryInfo(std::string newCountryCode, std::string newCountryName, std::string newContinentName,
                         float newLng, float newLat)
    : countryCode(std::move(newCountryCode)),
      countryName(std::move(newCountryName)),
      continentName(std::move(newContinentName)),
      lng(newLng),
      lat(newLat) {}

CountryInfo::CountryInfo(std::string newCountryCode, std::string newCountryName, std::string newContinentName,
                         float newLng, float newLat, std::span<const std::string_view> newLanguages)
    : CountryInfo(std::move(newCountryCode), std::move(newCountryName), std::move(newContinentName), newLng, newLat) {
    // Each view becomes an owned string in the given order; an empty span leaves languages empty.
    languages.reserve(newLanguages.size());
    for (const std::string_view tag : newLanguages) { languages.emplace_back(tag); }
}
