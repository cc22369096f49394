#include "consent/openurl.h"

#include "platform/core/Device.h"
#include "platform/core/World.h"

void openurl::OpenURLNow() { world().app().openURL(privacyPolicyURL); }

void openurl::OpenPaidApp() { world().app().quit(); }
