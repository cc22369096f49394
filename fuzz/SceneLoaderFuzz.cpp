// Scene file text: read, built with every component class, brought to life for a few frames.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "platform/core/SceneFile.h"
#include "platform/core/World.h"
#include "platform/http/HttpClient.h"
#include "platform/resources/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto description = host::SceneFile::parse(text, "fuzz.json", error);
    if (!description) return 0;
    host::World world;
    registerAllComponents(world.types());
    world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
    // Any scripted answer makes the client offline: no request leaves the machine.
    auto http = std::make_unique<host::HttpClient>();
    http->script("http://geo.example.com/json", host::HttpScript::answer("{\"countryCode\":\"DE\"}"));
    world.setHttp(std::move(http));
    if (world.loadScene("Fuzz", *description, "fuzz.json")) {
        for (int i = 0; i < 3; ++i) world.frame(1.0f / 60.0f);
    }
    return 0;
}
