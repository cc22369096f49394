#include "app/OfflineGeoAnswer.h"

#include <cstdint>
#include <vector>

#include "platform/text/Numbers.h"
#include "region/CountryTable.h"

std::string offlineGeoAnswer(const std::string& countryCode) {
    static const std::vector<CountryInfo> table = defaultCountryTable();
    float lng = 0.0f;
    float lat = 0.0f;
    const std::int32_t id = countryIdIn(table, countryCode);
    if (id >= 0) {
        lng = table[static_cast<std::size_t>(id)].lng;
        lat = table[static_cast<std::size_t>(id)].lat;
    }
    // Every value a string followed by a comma: the detector reads each one up to the comma.
    return "{\"countryCode\":\"" + countryCode + "\",\"longitude\":\"" + host::formatPlain(lng) + "\",\"latitude\":\"" +
           host::formatPlain(lat) + "\",\"query\":\"127.0.0.1\"}";
}
