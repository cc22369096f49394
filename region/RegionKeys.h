#pragma once

/// The store keys the country detection owns. Header only, so that any game folder may read them.
struct RegionKeys {
    /// The last country code worked out, reused at the next start.
    static constexpr const char* kCountryCode = "CountryCode";
};
