#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// Derives the age group from the birth year and month in the global variables "Global_Year"
/// and "Global_Months" when scene data sends it "CalcularEdadHoy".
class CalcularEdad : public host::Component {
public:
    // Kept for the scenes; the calculation does not use them.
    std::int32_t playersyear = 0;
    std::int32_t playersmonth = 0;
    /// The year and month (1 to 12) of the last calculation.
    std::int32_t thisyear = 0;
    std::int32_t thismonth = 0;

    static void describe(host::TypeBuilder<CalcularEdad>& t) {
        t.field("playersyear", &CalcularEdad::playersyear)
            .field("playersmonth", &CalcularEdad::playersmonth)
            .field("thisyear", &CalcularEdad::thisyear)
            .field("thismonth", &CalcularEdad::thismonth)
            .operation("CalcularEdadHoy", &CalcularEdad::CalcularEdadHoy);
    }

    /// The consent history's record of the last change this calculation made to the decision on
    /// record ("" when it made none).
    const std::string& lastRecord() const { return lastRecord_; }

private:
    /// Reached by name only: stores the age group for today's date, without saving the store. A
    /// consent decision on record follows the new age in its string, keys and history.
    void CalcularEdadHoy();
    void followInConsentString(int provenAge, bool groupChanged);

    std::string lastRecord_;
};
