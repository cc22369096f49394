#pragma once

#include "platform/core/TypeRegistry.h"

/// Registers the consent panel's toggles and accept button, the age-group calculation and the
/// link buttons by their class names.
void registerConsentComponents(host::TypeRegistry& registry);
