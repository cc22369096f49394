#pragma once

#include <string>

#include "app/Command.h"
#include "region/GeoEndpoint.h"

namespace CLI {
class App;
}

/// `sceneplay geo-check`: one request to a geolocation endpoint, what each answer reader makes of
/// it and where the game would send the player, so that a maker can try an endpoint before shipping.
class GeoCheckCommand final : public Command {
public:
    GeoCheckCommand();

    void declare(CLI::App& app) override;
    bool chosen() const override;
    /// 2 for settings the endpoint cannot work with.
    int check() override;
    /// 0 when the chosen reader finds a country of the table, 1 when not (or the request fails);
    /// the report on standard output.
    int run() override;

private:
    CLI::App* command_ = nullptr;
    GeoEndpoint endpoint_;
    std::string undetermined_ = "outside";
    double timeoutSeconds_ = 20.0;
};
