#pragma once

namespace host {
class TypeRegistry;
}

/// Registers LoadingIndicator, DisplayCountry, SingleGUIStyle and PlaceLocatorOnGlobe by their
/// class names.
void registerRegionPanels(host::TypeRegistry& r);
