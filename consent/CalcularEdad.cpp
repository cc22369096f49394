#include "consent/CalcularEdad.h"

#include <string>

#include "consent/ConsentKeys.h"
#include "platform/core/Device.h"
#include "platform/core/GlobalVariables.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"

namespace {

// Signed 32-bit arithmetic that wraps instead of overflowing: any birth year the visual
// scripts hold gives some age, never undefined behaviour.
std::int32_t wrappingSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

void CalcularEdad::CalcularEdadHoy() {
    const host::LocalDate today = world().clock().today();
    thisyear = today.year;
    thismonth = today.month;

    const std::int32_t birthYear = globals().getInt("Global_Year");
    const std::int32_t birthMonth = globals().getInt("Global_Months");

    const std::int32_t years = wrappingSub(thisyear, birthYear);
    const std::int32_t months = wrappingSub(thismonth, birthMonth);
    // The day plays no part: within the birth month the birthday counts as passed.
    const std::int32_t age = thismonth < birthMonth ? wrappingSub(years, 1) : years;

    log().info("EDAD ANNOS: " + std::to_string(years));
    log().info("EDAD MESES: " + std::to_string(months));
    log().info("EDAD FINAL: " + std::to_string(age));

    std::int32_t group = 4;
    if (age <= 9) {
        group = 1;
    } else if (age <= 12) {
        group = 2;
    } else if (age <= 16) {
        group = 3;
    }
    prefs().setInt(ConsentKeys::kAgeGroup, group);
    log().info("Age group " + std::to_string(group));
}
