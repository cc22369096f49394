#include "consent/NewOpenURL.h"

#include "platform/core/Device.h"
#include "platform/core/World.h"

void NewOpenURL::OpenPPURLNow() { world().app().openURL(privacyPolicyURL); }

void NewOpenURL::OpenEulaURLNow() { world().app().openURL(termsURL); }

void NewOpenURL::GooglePPURLNow() { world().app().openURL(adNetworkPrivacyURL); }

void NewOpenURL::VantorPPURLNow() { world().app().openURL(engineVendorPrivacyURL); }

void NewOpenURL::CloseAppNow() { world().app().quit(); }
