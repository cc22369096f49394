#pragma once

namespace host {
class TypeRegistry;
}

/// Registers the demo panel ("demo") by its class name.
void registerGameplayPanels(host::TypeRegistry& r);
