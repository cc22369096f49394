/*
 * Turns a decision into one line of JSON and queues it on the consent stream. append() takes the
 * policy address, the time and the language from the world and hands them to build(), which gets
 * the rest from the store and the choices. The store must already hold the decision by then,
 * because the toggles, the age group and NPA are read back from it.
 */
#include "consent/ConsentRecord.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "consent/ConsentKeys.h"
#include "consent/GameLinks.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "region/RegionKeys.h"

namespace {

/// 2026-12-23T18:45:00.120Z
std::string utcText(std::int64_t ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{ms}};
    // floor goes to the earlier day, so the time of day is not negative even before 1970: -1 ms
    // becomes 1969-12-31 at 23:59:59.999.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> clock{t - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

}  // namespace

nlohmann::ordered_json ConsentRecord::build(const host::PreferencesStore& store, std::int64_t deviceTime,
                                            std::string_view privacyPolicy, std::string_view tcString,
                                            const ConsentString::Choices& choices, std::string_view language) {
    // The ordered type keeps members as inserted, so the order of the assignments below is the
    // order in the written line.
    nlohmann::ordered_json record;
    record["deviceTime"] = utcText(deviceTime);
    record["countryCode"] = store.getString(region_keys::kCountryCode);
    // As the toggles show them: each age answer on at exactly 1, personalised ads on at NPA 0.
    record["toggles"] = {{"age13", store.getInt(consent_keys::kAge13) == 1},
                         {"age16", store.getInt(consent_keys::kAge16) == 1},
                         {"personalisedAds", store.getInt(consent_keys::kNpa) == 0}};
    record["ageGroup"] = store.getInt(consent_keys::kAgeGroup);
    record["npa"] = store.getInt(consent_keys::kNpa);
    record["privacyPolicy"] = std::string(privacyPolicy);
    record["tcString"] = std::string(tcString);
    record["reason"] = choices.reason;
    // The ages come from the choices, not the store, so a proven age passed to recordedChoices()
    // can differ from what the toggles above show.
    record["provenAge"] = choices.provenAge;
    record["consentAge"] = choices.consentAge;
    record["belowConsentAge"] = choices.belowConsentAge();
    // The explanation exists only for such a player, for example with a proven 13 where the
    // consent age is 16.
    if (choices.belowConsentAge()) {
        const std::string country = store.getString(region_keys::kCountryCode);
        record["noConsentBecause"] =
            "the proven age (" + std::to_string(choices.provenAge) + ") may be below the age of digital consent in " +
            (country.empty() ? std::string("an unknown country") : country) + " (" +
            std::to_string(choices.consentAge) + "): no purpose or vendor is granted and ads are non-personalised";
    }
    record["language"] = std::string(language);
    return record;
}

std::string ConsentRecord::append(host::World& world, std::string_view tcString,
                                  const ConsentString::Choices& choices) {
    // The game's one privacy-policy setting, as the link buttons open it; a missing file is the
    // link buttons' to report, not the decision's.
    host::Log quiet;
    const std::string policy = GameLinks::load(world.resources(), quiet).privacyPolicy;
    // dump() without an indent adds no line breaks and escapes those inside strings, so a record
    // stays on one line.
    std::string line =
        build(world.prefs(), world.clock().epochMilliseconds(), policy, tcString, choices, world.localization().tag())
            .dump();
    world.prefs().appendRecord(kStream, line);
    return line;
}
