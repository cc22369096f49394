#pragma once

#include <string_view>

namespace host::ads {

/// Highest content rating an ad may carry, from general audiences to mature.
enum class MaxAdContentRating { G, PG, T, MA };

enum class AdSize { SmartBanner, Banner, LargeBanner, MediumRectangle, FullBanner, Leaderboard };

/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom };

enum class AdFormat { Banner, Interstitial };

/// Identifies an ad within one SDK instance: 1, 2, 3... in creation order; 0 means none.
using AdId = int;

std::string_view toString(MaxAdContentRating rating);
std::string_view toString(AdSize size);
std::string_view toString(AdPosition position);
std::string_view toString(AdFormat format);

}  // namespace host::ads
