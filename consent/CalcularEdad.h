#pragma once

#include <cstdint>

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

private:
    /// Reached by name only: stores the age group for today's date, without saving the store.
    void CalcularEdadHoy();
};
