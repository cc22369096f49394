/*
 * Binds CountryData, ScreenCtrl and CountryDetection to type names, so that the registry knows
 * them by string.
 */
#include "region/RegionComponents.h"

#include "platform/core/TypeRegistry.h"
#include "region/CountryData.h"
#include "region/CountryDetection.h"
#include "region/ScreenCtrl.h"

void registerRegionComponents(host::TypeRegistry& r) {
    r.add<CountryData>("CountryData");
    r.add<ScreenCtrl>("ScreenCtrl");
    r.add<CountryDetection>("CountryDetection");
}
