#pragma once

#include "platform/ads/AdEvents.h"

#include <string>
#include <vector>

namespace host::ads::testing {

/// Subscribes to all five events of one ad and writes what arrives as short words
/// ("loaded", "failed:No fill", "opening", "closed", "leaving"). Leaving scope unsubscribes.
class AdProbe {
public:
    explicit AdProbe(AdEvents& ad, const void* expectedSender) : sender_(expectedSender) {
        subs_.push_back(ad.OnAdLoaded.subscribe([this](const void* s, const AdEventArgs&) { note(s, "loaded"); }));
        subs_.push_back(ad.OnAdFailedToLoad.subscribe(
            [this](const void* s, const AdFailedToLoadEventArgs& a) { note(s, "failed:" + a.message); }));
        subs_.push_back(ad.OnAdOpening.subscribe([this](const void* s, const AdEventArgs&) { note(s, "opening"); }));
        subs_.push_back(ad.OnAdClosed.subscribe([this](const void* s, const AdEventArgs&) { note(s, "closed"); }));
        subs_.push_back(
            ad.OnAdLeavingApplication.subscribe([this](const void* s, const AdEventArgs&) { note(s, "leaving"); }));
    }

    std::vector<std::string> seen;

private:
    void note(const void* s, std::string what) { seen.push_back(s == sender_ ? what : what + "(wrong sender)"); }

    const void* sender_;
    std::vector<Subscription> subs_;
};

}  // namespace host::ads::testing
