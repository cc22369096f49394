/*
 * Gives ad tests a world wired to the simulated ads SDK and ways to read back what happened in it.
 * The AdsWorld constructor installs the SDK, registers the ad components and feeds both log lines
 * and SDK calls into one Timeline, so their relative order can be checked. A test then adds scenes
 * as JSON text or creates a manager directly, and afterwards filters the SDK's call list and the
 * captured log.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsComponents.h"
#include "ads/MyGoogleAdmobManager.h"
#include "platform/ads/SdkCall.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/log/Log.h"
#include "tests/support/SimulatedAds.h"
#include "tests/support/TestWorld.h"

namespace ads_testing {

/// SDK calls and log lines in the one order they happened: "createBanner#1", "log:NPA 1".
class Timeline final : public host::LogSink {
public:
    void write(host::LogLevel, std::string_view text) override { entries.push_back("log:" + std::string(text)); }
    void call(const host::ads::SdkCall& c) {
        std::string entry(host::ads::toString(c.kind));
        // Calls with adId 0 get no suffix and appear as the bare kind name.
        if (c.adId != 0) entry += "#" + std::to_string(c.adId);
        entries.push_back(std::move(entry));
    }

    std::vector<std::string> entries;
};

/// A test world with the ad components registered and the simulated SDK at hand.
struct AdsWorld : testing_support::TestWorld {
    host::ads::SimulatedAdsSdk& sdk;
    std::shared_ptr<Timeline> timeline = std::make_shared<Timeline>();

    AdsWorld() : sdk(testing_support::installSimulatedAds(world)) {
        registerAdsComponents(world.types());
        world.log().addSink(timeline);
        // The lambda holds a plain pointer, so assigning another Timeline to the member would not
        // redirect the observer.
        sdk.setCallObserver([tl = timeline.get()](const host::ads::SdkCall& c) { tl->call(c); });
    }

    MyGoogleAdmobManager& addManager(std::string name = "AdManager") {
        return world.createObject(std::move(name)).addComponent<MyGoogleAdmobManager>();
    }

    void addScene(std::string name, std::string_view json) {
        world.scenes().add(std::move(name), nlohmann::json::parse(json));
    }

    std::vector<host::ads::SdkCall> callsOf(host::ads::SdkCallKind kind) const {
        std::vector<host::ads::SdkCall> out;
        for (const auto& c : sdk.calls()) {
            if (c.kind == kind) out.push_back(c);
        }
        return out;
    }

    // Matches whole lines; text that is only part of a line is not counted.
    long countLines(std::string_view text) const {
        const auto texts = log->texts();
        return std::count(texts.begin(), texts.end(), text);
    }

    /// Log lines of the manager's ad event handlers, in order.
    std::vector<std::string> handlerLines() const {
        std::vector<std::string> out;
        for (const auto& line : log->texts()) {
            // With position 0, rfind can match only at the start, which makes this a prefix test.
            if (line.rfind("Handle", 0) == 0) out.push_back(line);
        }
        return out;
    }
};

}  // namespace ads_testing
