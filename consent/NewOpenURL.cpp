/*
 * The press handlers get their addresses through links(), which loads the settings on its first
 * call and returns the stored copy afterwards, so a press that came before awake() would still
 * find them.
 */
#include "consent/NewOpenURL.h"

#include "platform/core/Device.h"
#include "platform/core/World.h"

void NewOpenURL::awake() { links(); }

const GameLinks& NewOpenURL::links() {
    if (!links_) links_ = GameLinks::load(resources(), log());
    return *links_;
}

void NewOpenURL::OpenPPURLNow() { world().app().openURL(links().privacyPolicy); }

void NewOpenURL::OpenEulaURLNow() { world().app().openURL(links().terms); }

void NewOpenURL::GooglePPURLNow() { world().app().openURL(links().adNetworkPrivacy); }

void NewOpenURL::VantorPPURLNow() { world().app().openURL(links().engineVendorPrivacy); }

void NewOpenURL::CloseAppNow() { world().app().quit(); }
