#pragma once

#include <string>

/// What an IP-geolocation service answers for one country: its code and the country table's
/// coordinates, in the JSON shape the region detector reads, e.g. {"countryCode":"DE",
/// "longitude":"9","latitude":"51","query":"127.0.0.1"}; a code the table lacks gets coordinates 0.
std::string offlineGeoAnswer(const std::string& countryCode);
