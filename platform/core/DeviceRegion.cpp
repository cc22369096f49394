/*
 * Derives the user's country from the locale variables: countryCode picks the variable that
 * decides, and territoryOf cuts the two letters out of its value.
 */
#include "platform/core/DeviceRegion.h"

#include "platform/text/Ascii.h"

#include <cstdlib>

namespace host {

LocaleDeviceRegion::LocaleDeviceRegion(Lookup lookup) : lookup_(std::move(lookup)) {
    // Calling an empty std::function throws, so getenv takes its place.
    if (!lookup_) lookup_ = [](const char* name) { return std::getenv(name); };
}

std::string LocaleDeviceRegion::countryCode() const {
    // An empty variable counts as unset; the first one set decides, even when it names no region.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup_(name);
        // With LC_ALL=C and LANG=de_DE the result is "", as LANG is never asked.
        if (value != nullptr && *value != '\0') return territoryOf(value);
    }
    return {};
}

std::string LocaleDeviceRegion::territoryOf(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::size_t end = locale.find_first_of(".@");
    // Without a codeset or modifier `end` is npos, and substr keeps the whole name.
    const std::string_view base = locale.substr(0, end);
    const std::size_t underscore = base.find('_');
    if (underscore == std::string_view::npos) return {};
    const std::string_view territory = base.substr(underscore + 1);
    // Numeric areas such as "es_419" are refused here.
    if (territory.size() != 2 || !isAsciiLetter(territory[0]) || !isAsciiLetter(territory[1])) return {};
    return {toAsciiUpper(territory[0]), toAsciiUpper(territory[1])};
}

}  // namespace host
