#include "consent/moregamesurl.h"

#include "platform/core/Device.h"
#include "platform/core/World.h"

void moregamesurl::OpenTovelWorldURL() { world().app().openURL(tovelWorldURL); }

void moregamesurl::OpenBrundaURL() { world().app().openURL(brundaURL); }

void moregamesurl::OpenMorvenURL() { world().app().openURL(morvenURL); }

void moregamesurl::OpenTovelHouseURL() { world().app().openURL(tovelHouseURL); }
