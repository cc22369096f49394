/*
 * Turns the ad enums into fixed text, one switch per enum with no default case, so a value outside
 * the enumerators ends at "?". The returned views point at string literals and stay valid for the
 * whole run.
 */
#include "platform/ads/AdTypes.h"

namespace host::ads {

std::string_view toString(MaxAdContentRating rating) {
    switch (rating) {
        case MaxAdContentRating::G: return "G";
        case MaxAdContentRating::PG: return "PG";
        case MaxAdContentRating::T: return "T";
        case MaxAdContentRating::MA: return "MA";
    }
    return "?";
}

std::string_view toString(AdSize size) {
    switch (size) {
        case AdSize::SmartBanner: return "SmartBanner";
        case AdSize::Banner: return "Banner";
        case AdSize::LargeBanner: return "LargeBanner";
        case AdSize::MediumRectangle: return "MediumRectangle";
        case AdSize::FullBanner: return "FullBanner";
        case AdSize::Leaderboard: return "Leaderboard";
    }
    return "?";
}

std::string_view toString(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return "Top";
        case AdPosition::Bottom: return "Bottom";
    }
    return "?";
}

// Lower case, unlike the size and position names; this text becomes the "format" value in the JSON
// of calls and events.
std::string_view toString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
    }
    return "?";
}

}  // namespace host::ads
