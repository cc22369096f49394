/*
 * The handlers differ only in the setting they open. All go through links(), which fills links_ on
 * first use and returns that same object afterwards, so each component loads once.
 */
#include "consent/moregamesurl.h"

#include "platform/core/Device.h"
#include "platform/core/World.h"

void moregamesurl::awake() { links(); }

const GameLinks& moregamesurl::links() {
    if (!links_) links_ = GameLinks::load(resources(), log());
    return *links_;
}

void moregamesurl::OpenTovelWorldURL() { world().app().openURL(links().tovelWorldStore); }

void moregamesurl::OpenBrundaURL() { world().app().openURL(links().brundaStore); }

void moregamesurl::OpenMorvenURL() { world().app().openURL(links().morvenStore); }

void moregamesurl::OpenTovelHouseURL() { world().app().openURL(links().tovelHouseStore); }
