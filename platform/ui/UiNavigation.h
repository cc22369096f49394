#pragma once

#include "platform/core/TypeRegistry.h"

namespace host {

/// Registers "EventSystem", "Selectable", "InputField" and "Image" by class name.
void registerUiNavigation(TypeRegistry& registry);

}  // namespace host
