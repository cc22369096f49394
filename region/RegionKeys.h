#pragma once

#include <string_view>

/// The store keys the country detection owns. Header only, so that any game folder may read them.
namespace region_keys {

/// The last country code worked out, reused at the next start.
inline constexpr std::string_view kCountryCode = "CountryCode";

}  // namespace region_keys
