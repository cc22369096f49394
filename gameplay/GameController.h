#pragma once

#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace host {
class AnimationPlayer;
class SecondaryMotionBone;
}  // namespace host

/// Turns the player about its own vertical axis with "Horizontal" and pushes it with "Vertical";
/// its GUI hook draws the debug panel.
class GameController : public host::Component {
public:
    /// The player object that is turned and moved.
    host::Ref<host::GameObject> m_Player;

    void update() override;
    void onGui() override;

    static void describe(host::TypeBuilder<GameController>& t) { t.field("m_Player", &GameController::m_Player); }

private:
    /// The player's animation and bones, looked up again only when the world's objects change.
    void refreshLookups(host::GameObject* player);

    bool warnedNoPlayer_ = false;
    host::GameObject* lookedUpFor_ = nullptr;
    std::uint64_t lookedUpAt_ = 0;
    bool lookedUp_ = false;
    host::AnimationPlayer* animation_ = nullptr;
    std::array<host::SecondaryMotionBone*, 3> bones_{};
};
