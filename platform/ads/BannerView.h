#pragma once

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdRequest.h"

namespace host::ads {

/// A banner made by MobileAdsSdk::createBanner. Its events reach handlers from the SDK's update().
class BannerView : public AdEvents {
public:
    virtual ~BannerView() = default;
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    /// Starts a load; a load already under way is abandoned for this one.
    virtual void loadAd(const AdRequest& request) = 0;
    /// Removes the banner; afterwards it raises nothing and ignores every call.
    virtual void destroy() = 0;

protected:
    BannerView() = default;
};

}  // namespace host::ads
