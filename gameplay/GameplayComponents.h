#pragma once

#include "platform/core/TypeRegistry.h"

/// Registers the gameplay components by class name.
void registerGameplayComponents(host::TypeRegistry& registry);
