#include "consent/CalcularEdad.h"

#include <string>

#include "consent/ConsentKeys.h"
#include "consent/ConsentRecord.h"
#include "consent/ConsentString.h"
#include "consent/tcf/TcString.h"
#include "consent/tcf/TcfKeys.h"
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
    const std::int32_t groupBefore = prefs().getInt(consent_keys::kAgeGroup);
    prefs().setInt(consent_keys::kAgeGroup, group);
    log().info("Age group " + std::to_string(group));
    // Within the birth month the day is unknown: the birthday may be still to come.
    const std::int32_t proven = thismonth == birthMonth ? wrappingSub(age, 1) : age;
    followInConsentString(proven < 0 ? 0 : (proven > 200 ? 200 : proven), groupBefore != group);
}

void CalcularEdad::followInConsentString(int provenAge, bool groupChanged) {
    // Only a decision on record has grants to follow the new age.
    const std::string stored = prefs().getString(tcf::TcfKeys::kTcString);
    if (stored.empty()) return;
    ConsentString::Choices choices = ConsentString::recordedChoices(world(), provenAge);
    choices.reason = "birth date";
    const auto previous = tcf::TcString::decode(stored);
    const tcf::TcModel next = ConsentString::modelFor(ConsentString::loadSettings(resources(), log()), choices, 0, 0);
    const bool grantsChange = !previous.error.empty() || previous.model.purposeConsents != next.purposeConsents ||
                              previous.model.vendorConsents != next.vendorConsents;
    const bool belowChanges = (prefs().getInt(consent_keys::kBelowConsentAge) == 1) != choices.belowConsentAge();
    if (!groupChanged && !grantsChange && !belowChanges) return;
    // Written now, so the next save takes string, keys, age group and history together.
    lastRecord_ = ConsentRecord::append(world(), ConsentString::write(world(), choices), choices);
}
