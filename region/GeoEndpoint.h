#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "region/GeoAnswer.h"

/// Where the IP-geolocation request goes, with which access key, and how its answer is read.
struct GeoEndpoint {
    std::string url;
    /// "offsets": the fixed-offset reader (the default); "json": the JSON reader with `keys`.
    std::string reader = "offsets";
    GeoJsonKeys keys;
    /// An access key for a service that wants one; "" sends none. It never appears in the log.
    std::string apiKey;
    /// The query parameter or the header that carries the key.
    std::string apiKeyName = "key";
    /// "query" (added to the address) or "header".
    std::string apiKeyIn = "query";

    /// "" when the settings can be used, else what is wrong with them.
    std::string problem() const;
    /// The address to request, the key added when it goes in the query.
    std::string requestUrl() const;
    /// The address as it may be shown: the key's value replaced by "***".
    std::string shownUrl() const;
    /// The header line of the key, when it goes in a header.
    std::vector<std::string> headers() const;
    /// The answer, read by the chosen reader.
    GeoAnswer read(std::string_view text) const;
};
