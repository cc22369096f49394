#pragma once

#include <string>
#include <utility>
#include <vector>

#include "consent/CalcularEdad.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

/// The birth-date form of the levels: on Submit it checks the typed year and month, and only a
/// complete, valid birth date reaches the age calculation ("Global_Year", "Global_Months", then
/// CalcularEdadHoy). Otherwise nothing is calculated or stored and `message` says what is wrong.
class BirthDateForm : public host::Component {
public:
    host::Ref<host::InputField> yearField;
    host::Ref<host::InputField> monthField;
    /// The text on screen that says what is wrong; "" after a good date.
    host::Ref<host::Text> message;
    host::Ref<CalcularEdad> ageCalculation;

    /// The oldest birth year taken, in years before the device's current year.
    static constexpr int kOldestAge = 120;

    void Submit();

    /// What is wrong: an English message with "{name}" placeholders and their numbers.
    struct Problem {
        std::string message;
        std::vector<std::pair<std::string, long>> numbers;
    };
    /// What is wrong with the birth date typed, "" when it is a valid one; fills year and month.
    static Problem problemOf(const std::string& yearText, const std::string& monthText, int currentYear,
                             int currentMonth, std::int32_t& year, std::int32_t& month);
    /// The same in English words.
    static std::string check(const std::string& yearText, const std::string& monthText, int currentYear,
                             int currentMonth, std::int32_t& year, std::int32_t& month);

    static void describe(host::TypeBuilder<BirthDateForm>& t) {
        t.field("yearField", &BirthDateForm::yearField)
            .field("monthField", &BirthDateForm::monthField)
            .field("message", &BirthDateForm::message)
            .field("ageCalculation", &BirthDateForm::ageCalculation)
            .operation("Submit", &BirthDateForm::Submit);
    }

private:
    void show(Problem problem);
};
