#pragma once

#include <string>
#include <string_view>

namespace host {

/// Names and formats a language writes its own way, from the platform's locale data: ICU on the
/// desktop, the browser's Intl in the browser.
class RegionalFormats {
public:
    /// The name of a region code (ISO 3166 "DE" or a UN M.49 area "150") in the language of
    /// `tag`; empty where the data has none.
    static std::string regionName(const std::string& tag, const std::string& region);
    /// A whole number in the language's digits, without grouping; empty when it cannot.
    static std::string number(const std::string& tag, long n);
    /// A month of a year as the language writes it ("Dezember 2024"); empty when it cannot.
    static std::string monthYear(const std::string& tag, int year, int month);
};

}  // namespace host
