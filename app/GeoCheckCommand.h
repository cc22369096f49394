#pragma once

#include <iosfwd>
#include <string>

#include "region/GeoEndpoint.h"

namespace CLI {
class App;
}

/// `sceneplay geo-check`: one request to a geolocation endpoint, what each answer reader makes of
/// it and where the game would send the player, so that a maker can try an endpoint before shipping.
class GeoCheckCommand {
public:
    GeoCheckCommand();
    /// Adds the subcommand and its options to `app`.
    CLI::App* add(CLI::App& app);
    /// 0 when the chosen reader finds a country of the table, 1 when not (or the request fails),
    /// 2 for bad settings. The report goes to `out`, problems to `err`.
    int run(std::ostream& out, std::ostream& err) const;

private:
    GeoEndpoint endpoint_;
    std::string undetermined_ = "outside";
    double timeoutSeconds_ = 20.0;
};
