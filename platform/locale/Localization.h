#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/locale/Catalogue.h"

namespace host {

/// The language the player reads: the device's language when a catalogue speaks it, else the
/// located country's, else English. Only drawn texts go through it; log lines stay English.
class Localization {
public:
    /// Where the catalogue folders lie; "" for none (English only). Keeps the language chosen.
    void setFolder(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }
    /// The catalogue folders found there ("de", "pt_BR", ...), sorted; English has none.
    const std::vector<std::string>& available() const { return available_; }

    /// The language the device asks for (a tag, "" for none). It decides when a catalogue speaks
    /// it, falling back along the tag; English counts.
    void setDeviceLanguage(std::string tag);
    const std::string& deviceLanguage() const { return deviceLanguage_; }
    /// The located country's language tags in order: the first a catalogue speaks is used while
    /// the device's language decides nothing. Empty: back to the device's choice or English.
    void setCountryLanguages(std::span<const std::string> tags);

    /// The tag of the language shown: "en", "de", "pt-BR".
    const std::string& tag() const { return tag_; }
    /// The language as the consent string keeps it: two upper-case letters ("DE", "PT").
    std::string consentLanguage() const;
    /// Changes each time the language shown changes.
    std::uint64_t version() const { return version_; }

    /// The message in the language shown; the English message itself when it has no translation.
    /// Allocates nothing.
    std::string_view text(const std::string& english) const;
    std::string_view text(const char* english) const;
    /// A plural message for `n`: the catalogue's form for `n`, else English `one` for 1 and
    /// `other` otherwise.
    std::string_view plural(const char* one, const char* other, long n) const;

    /// The country's name in the language shown (ICU's data), or `english` where ICU has none.
    std::string countryName(std::string_view code, std::string_view english) const;
    /// The continent's name ("Europe", "North America", ...), or `english` where it is not one.
    std::string continentName(std::string_view english) const;
    /// A whole number in the language's digits, without grouping (years: "2024", not "2,024").
    std::string number(long n) const;
    /// A month of a year as the language writes it ("December 2024", "Dezember 2024").
    std::string monthYear(int year, int month) const;

    /// `pattern` with each "{name}" replaced by its value; unknown names stay as written.
    static std::string fill(std::string_view pattern,
                            std::initializer_list<std::pair<std::string_view, std::string_view>> values);
    static std::string fill(std::string_view pattern, std::span<const std::pair<std::string, std::string>> values);

    /// The language a catalogue folder name ("pt_BR") would show as, if chosen, with its file
    /// loaded; false (with `error`) when it cannot be read. For tests and tools.
    bool use(const std::string& catalogueName, std::string& error);

private:
    void choose();
    void show(const std::string& catalogueName);

    std::filesystem::path folder_;
    std::vector<std::string> available_;
    std::string deviceLanguage_;
    std::vector<std::string> countryLanguages_;
    std::string catalogueName_;  // "" for English
    std::string tag_ = "en";
    std::optional<Catalogue> catalogue_;
    std::uint64_t version_ = 0;
};

}  // namespace host
