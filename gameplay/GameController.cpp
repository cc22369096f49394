#include "gameplay/GameController.h"

#include <array>

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/SecondaryMotionBone.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/log/Log.h"
#include "platform/math/Math.h"

void GameController::update() {
    host::GameObject* player = m_Player.get();
    if (player == nullptr) {
        if (!warnedNoPlayer_) {
            warnedNoPlayer_ = true;
            log().warning("GameController: m_Player is not set or no longer exists; nothing is moved");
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

void GameController::refreshLookups(host::GameObject* player) {
    const std::uint64_t version = world().structureVersion();
    if (lookedUp_ && player == lookedUpFor_ && version == lookedUpAt_) return;
    lookedUp_ = true;
    lookedUpFor_ = player;
    lookedUpAt_ = version;
    animation_ = player != nullptr ? player->getComponentInChildren<host::AnimationPlayer>() : nullptr;
    // The first three bones in component order; any further ones are left alone.
    bones_ = {};
    if (player != nullptr) {
        std::size_t found = 0;
        for (const auto& c : player->components()) {
            if (found == bones_.size()) break;
            if (!c->isAlive()) continue;
            if (auto* bone = dynamic_cast<host::SecondaryMotionBone*>(c.get())) bones_[found++] = bone;
        }
    }
}

void GameController::onGui() {
    host::Gui& gui = world().gui();
    host::GameObject* player = m_Player.get();

    gui.label(host::Rect{50, 50, 200, 20}, "Press arrow key to move");

    refreshLookups(player);
    host::AnimationPlayer* animation = animation_;
    const bool play =
        gui.toggle(host::Rect{50, 70, 200, 20}, animation != nullptr && animation->enabled(), "Play Animation");
    if (animation != nullptr) animation->setEnabled(play);

    const auto& bones = bones_;

    // Wide enough for the caption on one line: in 200 units it wrapped and lost its second line.
    gui.label(host::Rect{50, 100, 250, 20}, "Choose secondary motion bone:");

    // Shows B0 and writes B1 then B0 on every pass, so the two stay in step.
    const bool breasts =
        gui.toggle(host::Rect{50, 120, 100, 20}, bones[0] != nullptr && bones[0]->enabled(), "Breasts");
    if (bones[1] != nullptr) bones[1]->setEnabled(breasts);
    if (bones[0] != nullptr) bones[0]->setEnabled(breasts);

    const bool tail = gui.toggle(host::Rect{50, 140, 100, 20}, bones[2] != nullptr && bones[2]->enabled(), "Tail");
    if (bones[2] != nullptr) bones[2]->setEnabled(tail);
}
