#pragma once

#include "platform/core/TypeRegistry.h"

namespace host {

/// Registers "Toggle", "Text" and "Button" by class name.
void registerUiControls(TypeRegistry& registry);

}  // namespace host
