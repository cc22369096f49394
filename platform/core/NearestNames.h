#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

class World;

/// The candidates closest to a name that was not found (by edit distance, ignoring case, or
/// ending in it as a path does), best first, at most `limit`.
std::vector<std::string> nearestNames(std::string_view wanted, const std::vector<std::string>& candidates,
                                      std::size_t limit = 3);

/// " (did you mean A or B?)" for the nearest candidates, "" when none is near.
std::string didYouMean(std::string_view wanted, const std::vector<std::string>& candidates);

/// didYouMean over the paths of the world's live objects.
std::string objectPathHint(const World& world, std::string_view path);

/// "A, B or C".
std::string joinAlternatives(const std::vector<std::string>& names, std::string_view last = " or ");

}  // namespace host
