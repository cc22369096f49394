#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Texture2D.h"
#include "region/ScreenCtrl.h"
#include "tests/support/TestWorld.h"

namespace panels_test {

/// A 1280 x 720 world on the game's resource folder with the screen service at the given density.
struct PanelWorld : testing_support::TestWorld {
    ScreenCtrl* screenCtrl = nullptr;

    explicit PanelWorld(float dpi = 96.0f) {
        world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
        world.input().setDpi(dpi);
        world.screen() = host::Screen{1280, 720};
        screenCtrl = &world.createObject("ScreenCtrl").addComponent<ScreenCtrl>();
    }

    host::Gui& gui() { return world.gui(); }

    /// Texture commands of the last repaint whose texture bears the name.
    std::vector<host::DrawCommand> textures(std::string_view name) {
        std::vector<host::DrawCommand> out;
        for (const auto& c : gui().drawList()) {
            if (c.kind == host::DrawKind::Texture && c.texture && c.texture->name() == name) out.push_back(c);
        }
        return out;
    }
    std::vector<host::DrawCommand> drawn(host::DrawKind kind) {
        std::vector<host::DrawCommand> out;
        for (const auto& c : gui().drawList()) {
            if (c.kind == kind) out.push_back(c);
        }
        return out;
    }
    int count(std::string_view line) const {
        int n = 0;
        for (const auto& l : log->texts()) n += l == line ? 1 : 0;
        return n;
    }
};

/// Scene-set artwork as an editor would give it: only its name and size matter.
inline std::shared_ptr<const host::Texture2D> sceneTexture(std::string name, int size) {
    return std::make_shared<const host::Texture2D>(
        std::move(name), size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 4)));
}

}  // namespace panels_test
