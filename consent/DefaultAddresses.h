#pragma once

// Placeholders for when the resources carry no link settings: the maker's own pages on a domain
// the maker owns (the engine vendor's page too, which the maker sets), the ad network's public
// privacy page, and store listings under placeholder package ids.
namespace default_addresses {

inline constexpr const char* kPrivacyPolicy = "https://example.com/privacy";
inline constexpr const char* kTerms = "https://example.com/terms";
inline constexpr const char* kAdNetworkPrivacy = "https://policies.google.com/privacy";
inline constexpr const char* kEngineVendorPrivacy = "https://example.com/engine-privacy";
inline constexpr const char* kTovelWorldStore = "https://play.google.com/store/apps/details?id=com.example.tovelworld";
inline constexpr const char* kBrundaStore = "https://play.google.com/store/apps/details?id=com.example.brunda";
inline constexpr const char* kMorvenStore = "https://play.google.com/store/apps/details?id=com.example.morven";
inline constexpr const char* kTovelHouseStore = "https://play.google.com/store/apps/details?id=com.example.tovelhouse";

}  // namespace default_addresses
