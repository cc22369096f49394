#pragma once

#include "platform/core/TypeRegistry.h"

namespace host {

/// Registers "Canvas" and "UiRect" by class name.
void registerUiLayout(TypeRegistry& registry);

}  // namespace host
