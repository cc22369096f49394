#pragma once

#include <array>
#include <string_view>

/// The store keys of the consent gate beyond the framework's own IABTCF_ keys.
namespace consent_keys {

inline constexpr std::string_view kNpa = "NPA";
inline constexpr std::string_view kAge13 = "13AGEENABLED";
inline constexpr std::string_view kAge16 = "16AGEENABLED";
inline constexpr std::string_view kAgeGroup = "AGEGROUP";
/// 1 when the last decision came from a player whose proven age may be below their country's
/// age of digital consent: ad requests are then non-personalised and tagged as under age.
inline constexpr std::string_view kBelowConsentAge = "BELOWCONSENTAGE";
/// The by-the-book panel's one age question ("I am N or older"): the N answered, 0 for none.
inline constexpr std::string_view kConsentAgeAnswer = "CONSENTAGEANSWER";
/// The purposes chosen one by one on the by-the-book panel's second layer ("1,2,7"; "" for
/// none), kept so that a later change of the proven age grants the same; absent after a decision
/// by the personalised-ads toggle.
inline constexpr std::string_view kConsentPurposes = "CONSENTPURPOSES";
/// What the decision on record was made under (the grants of the settings in force and the
/// privacy policy), so that askAgain "when-needed" sees when they change.
inline constexpr std::string_view kConsentBasis = "CONSENTBASIS";
/// The consent signals ad SDKs read besides the string, "granted" or "denied", in the order of
/// ConsentMode's fields.
inline constexpr std::array<std::string_view, 4> kConsentMode{"CONSENTMODE_ad_storage", "CONSENTMODE_ad_user_data",
                                                              "CONSENTMODE_ad_personalization",
                                                              "CONSENTMODE_analytics_storage"};

}  // namespace consent_keys
