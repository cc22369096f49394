#pragma once

namespace host {
class TypeRegistry;
}

/// Registers the region components by their class names.
void registerRegionComponents(host::TypeRegistry& r);
