#pragma once

namespace host {
class TypeRegistry;
}

/// Registers every component class the game's scenes name: the host's UI and animation
/// controls, the region, consent, ads and gameplay components, and the host actions.
void registerAllComponents(host::TypeRegistry& registry);
