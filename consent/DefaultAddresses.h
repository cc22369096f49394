#pragma once

// Placeholders for when the resources carry no link settings: the maker's own pages on a domain
// the maker owns (the engine vendor's page and the store listings too, which the maker sets) and
// the ad network's public privacy page.
namespace default_addresses {

inline constexpr const char* kPrivacyPolicy = "https://example.com/privacy";
inline constexpr const char* kTerms = "https://example.com/terms";
inline constexpr const char* kAdNetworkPrivacy = "https://policies.google.com/privacy";
inline constexpr const char* kEngineVendorPrivacy = "https://example.com/engine-privacy";
inline constexpr const char* kTovelWorldStore = "https://example.com/games/tovelworld";
inline constexpr const char* kBrundaStore = "https://example.com/games/brunda";
inline constexpr const char* kMorvenStore = "https://example.com/games/morven";
inline constexpr const char* kTovelHouseStore = "https://example.com/games/tovelhouse";

}  // namespace default_addresses
