#include "consent/ConsentRecord.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "consent/ConsentKeys.h"
#include "platform/prefs/PreferencesStore.h"
#include "region/RegionKeys.h"

namespace {

/// 2026-12-23T18:45:00.120Z
std::string utcText(std::int64_t ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{ms}};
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
                                            std::string_view privacyPolicy, std::string_view tcString) {
    nlohmann::ordered_json record;
    record["deviceTime"] = utcText(deviceTime);
    record["countryCode"] = store.getString(RegionKeys::kCountryCode);
    // As the toggles show them: each age answer on at exactly 1, personalised ads on at NPA 0.
    record["toggles"] = {{"age13", store.getInt(ConsentKeys::kAge13) == 1},
                         {"age16", store.getInt(ConsentKeys::kAge16) == 1},
                         {"personalisedAds", store.getInt(ConsentKeys::kNpa) == 0}};
    record["ageGroup"] = store.getInt(ConsentKeys::kAgeGroup);
    record["npa"] = store.getInt(ConsentKeys::kNpa);
    record["privacyPolicy"] = std::string(privacyPolicy);
    record["tcString"] = std::string(tcString);
    return record;
}
