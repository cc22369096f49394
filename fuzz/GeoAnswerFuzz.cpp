// The text of an IP-geolocation answer.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "region/GeoAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const GeoAnswer answer = parseGeoAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever is read must be what its readers expect.
    if (answer.countryCode && answer.countryCode->size() != 2) __builtin_trap();
    if ((answer.longitude && !std::isfinite(*answer.longitude)) ||
        (answer.latitude && !std::isfinite(*answer.latitude)))
        __builtin_trap();
    return 0;
}
