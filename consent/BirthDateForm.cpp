/*
 * Checks the birth year and month typed into two input fields and starts the age calculation only
 * when they pass. Submit runs problemOf, hands its result to show and then, for a valid date,
 * stores both numbers as global variables before it invokes the calculation, which reads them.
 * check turns the same result into plain text.
 */
#include "consent/BirthDateForm.h"

#include "platform/core/Device.h"
#include "platform/core/GlobalVariables.h"
#include "platform/core/World.h"
#include "platform/locale/Localization.h"
#include "platform/log/Log.h"
#include "platform/text/Numbers.h"

// The tests run in order and the first failure is returned, so later tests can rely on the values
// before them. year may already be filled when the month fails; use both only with an empty
// message.
BirthDateForm::Problem BirthDateForm::problemOf(const std::string& yearText, const std::string& monthText,
                                                int currentYear, int currentMonth, std::int32_t& year,
                                                std::int32_t& month) {
    if (yearText.empty()) return {"Enter the year you were born.", {}};
    if (!host::parseWhole(yearText, year))
        return {"The birth year must be a whole number, such as {example}.", {{"example", 2010}}};
    if (year > currentYear) return {"The birth year cannot be after {year}.", {{"year", currentYear}}};
    // With currentYear 2025 the years 1905 to 2025 pass and 1904 is refused.
    if (year < currentYear - kOldestAge)
        return {"The birth year cannot be before {year}.", {{"year", currentYear - kOldestAge}}};
    if (monthText.empty()) return {"Enter the month you were born, {first} to {last}.", {{"first", 1}, {"last", 12}}};
    if (!host::parseWhole(monthText, month) || month < 1 || month > 12)
        return {"The birth month must be a whole number from {first} to {last}.", {{"first", 1}, {"last", 12}}};
    // In June 2025, 7/2025 is refused while 6/2025 passes.
    if (year == currentYear && month > currentMonth) return {"The birth date cannot be in the future.", {}};
    return {};
}

std::string BirthDateForm::check(const std::string& yearText, const std::string& monthText, int currentYear,
                                 int currentMonth, std::int32_t& year, std::int32_t& month) {
    const Problem p = problemOf(yearText, monthText, currentYear, currentMonth, year, month);
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(p.numbers.size());
    for (const auto& [name, n] : p.numbers) values.emplace_back(name, std::to_string(n));
    return host::Localization::fill(p.message, values);
}

void BirthDateForm::Submit() {
    host::InputField* yearInput = yearField.get();
    host::InputField* monthInput = monthField.get();
    CalcularEdad* age = ageCalculation.get();
    if (yearInput == nullptr || monthInput == nullptr || age == nullptr) {
        log().warning("BirthDateForm: yearField, monthField and ageCalculation must be set; nothing is calculated");
        return;
    }
    const host::LocalDate today = world().clock().today();
    std::int32_t year = 0, month = 0;
    Problem problem = problemOf(yearInput->text(), monthInput->text(), today.year, today.month, year, month);
    // Taken before the move below, which gives the message away. show runs for a good date too, so
    // its empty message clears an earlier error.
    const bool wrong = !problem.message.empty();
    show(std::move(problem));
    if (wrong) return;
    globals().setInt("Global_Year", year);
    globals().setInt("Global_Months", month);
    world().invoke(*age, "CalcularEdadHoy");
}

void BirthDateForm::show(Problem problem) {
    if (host::Text* label = message.get()) label->setMessage(std::move(problem.message), std::move(problem.numbers));
}
