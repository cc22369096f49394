/*
 * Adds the four display components to the registry in one call, apart from the data and detection
 * types that registerRegionComponents adds.
 */
#include "region/RegionPanels.h"

#include "platform/core/TypeRegistry.h"
#include "region/DisplayCountry.h"
#include "region/LoadingIndicator.h"
#include "region/PlaceLocatorOnGlobe.h"
#include "region/SingleGUIStyle.h"

void registerRegionPanels(host::TypeRegistry& r) {
    r.add<LoadingIndicator>("LoadingIndicator");
    r.add<DisplayCountry>("DisplayCountry");
    r.add<SingleGUIStyle>("SingleGUIStyle");
    r.add<PlaceLocatorOnGlobe>("PlaceLocatorOnGlobe");
}
