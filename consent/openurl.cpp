/*
 * One handler opens an address from the settings that links() caches; the other quits without
 * consulting them.
 */
#include "consent/openurl.h"

#include "platform/core/Device.h"
#include "platform/core/World.h"

void openurl::awake() { links(); }

const GameLinks& openurl::links() {
    if (!links_) links_ = GameLinks::load(resources(), log());
    return *links_;
}

void openurl::OpenURLNow() { world().app().openURL(links().privacyPolicy); }

void openurl::OpenPaidApp() { world().app().quit(); }
