// Input script text, checked against every component class and the shipped scenes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameComponents.h"
#include "app/ScriptedInput.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first call and kept for the life of the process, so later inputs pay only for
    // parsing against the same registry and scene directory.
    static host::World* world = [] {
        auto* w = new host::World();
        registerAllComponents(w->types());
        w->scenes().setDirectory(GAME_SCENE_DIR);
        return w;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptedInput::Action> actions;
    std::string error;
    // The result is ignored because rejected text is an ordinary outcome here.
    ScriptedInput::parse(text, world->types(), world->scenes(), actions, error);
    return 0;
}
