#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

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
    bool warnedNoPlayer_ = false;
};
