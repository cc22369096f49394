/*
 * Registers the demo panel separately from the other gameplay components.
 */
#include "gameplay/GameplayPanels.h"

#include "gameplay/demo.h"
#include "platform/core/TypeRegistry.h"

void registerGameplayPanels(host::TypeRegistry& r) { r.add<demo>("demo"); }
