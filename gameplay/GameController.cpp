#include "gameplay/GameController.h"

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/math/Math.h"

void GameController::update() {
    host::GameObject* player = m_Player.get();
    if (player == nullptr) {
        if (!warnedNoPlayer_) {
            warnedNoPlayer_ = true;
            log().warning("GameController: m_Player is not set; nothing is moved");
        }
        return;
    }

    const float h = input().getAxis("Horizontal");
    float deltaTime = time().deltaTime();
    player->transform().rotate(host::Vec3(0.0f, h * deltaTime * 200.0f, 0.0f));

    // Read after the turn: when this component sits on the player, F is the new facing.
    const host::Vec3 F = transform().forward();
    const float v = input().getAxis("Vertical");
    deltaTime = time().deltaTime();
    const host::Vec3 T = F * v * deltaTime * 4.0f;
    player->transform().translate(T);
}

void GameController::onGui() {}
