#pragma once

#include <string>

namespace host::ads {

/// Arguments of the ad events that carry nothing.
struct AdEventArgs {};

/// Arguments of a failed load: the network's reason as text.
struct AdFailedToLoadEventArgs {
    std::string message;
};

}  // namespace host::ads
