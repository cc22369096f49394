#include "gameplay/switchhorse.h"

#include "platform/core/World.h"
#include "platform/log/Log.h"

void switchhorse::SwitchOn() {
    Camera = world().findWithTag("MainCamera");
    Player = world().findWithTag("Player");
    if (!Player) log().warning("switchhorse.SwitchOn: no active object tagged \"Player\"");
    if (!Camera) log().warning("switchhorse.SwitchOn: no active object tagged \"MainCamera\"");

    // The player goes first; a camera under the player is gone with it.
    if (host::GameObject* player = Player.get()) world().destroy(*player);
    if (host::GameObject* camera = Camera.get()) world().destroy(*camera);
}
