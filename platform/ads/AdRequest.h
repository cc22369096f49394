#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host::ads {

/// What one load asks the network for. Keywords and extras keep the order they were added in.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;
    /// The consent signals given with the request, by name ("ad_storage" -> "granted"); none
    /// when the game has no decision to give.
    std::vector<std::pair<std::string, std::string>> consentSignals;

    bool operator==(const AdRequest&) const = default;
};

}  // namespace host::ads
