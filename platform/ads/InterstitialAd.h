#pragma once

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdRequest.h"

namespace host::ads {

/// A full-screen ad made by MobileAdsSdk::createInterstitial. Its events reach handlers from the
/// SDK's update().
class InterstitialAd : public AdEvents {
public:
    virtual ~InterstitialAd() = default;
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    /// Starts a load; a load already under way is abandoned for this one.
    virtual void loadAd(const AdRequest& request) = 0;
    /// True once loaded and until shown; an interstitial shows once per load.
    virtual bool isLoaded() const = 0;
    /// Shows a loaded ad; does nothing when it has not loaded.
    virtual void show() = 0;
    /// Removes the ad; afterwards it raises nothing and ignores every call.
    virtual void destroy() = 0;

protected:
    InterstitialAd() = default;
};

}  // namespace host::ads
