#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace host {
class Log;
class Resources;
}  // namespace host

/// The age of digital consent of each country of the consent region: below it a player cannot
/// consent for themselves. Read from the settings file, where each value carries its source.
class ConsentAges {
public:
    static constexpr std::string_view kResource = "settings/consentAges";
    /// The regulation's own age, for a country the file does not name.
    static constexpr int kDefaultAge = 16;
    static constexpr int kYoungest = 13;

    /// The file's ages; every country at 16 (with a warning) when it is missing or broken.
    static ConsentAges load(host::Resources& resources, host::Log& log);
    /// nullopt with a reason in `error` for a text that is not a valid table.
    static std::optional<ConsentAges> parse(std::string_view json, std::string& error);

    /// The country's age; the default for a code the table lacks, "XX" included.
    int ageFor(std::string_view countryCode) const;

private:
    int defaultAge_ = kDefaultAge;
    std::map<std::string, int, std::less<>> ages_;
};
