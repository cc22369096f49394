/*
 * Keeps the language shown and answers texts from its catalogue, falling back to the English
 * message. A new folder, device tag or list of country tags goes through choose(), which picks a
 * catalogue name, and show(), which loads it and updates name, catalogue, tag and version
 * together. use() can set the same four directly, but the next of those setters chooses afresh and
 * may replace its result. Country names, numbers and dates come from RegionalFormats by tag, with
 * plain fallbacks when it returns an empty string. fill() puts values into patterns and touches no
 * state.
 */
#include "platform/locale/Localization.h"

#include <algorithm>
#include <array>

#include "platform/locale/LanguageChoice.h"
#include "platform/locale/RegionalFormats.h"
#include "platform/text/Ascii.h"

namespace host {

namespace {

// The continents of the country table by CLDR's region codes.
struct Continent {
    // Serves both as the key continentName() searches for and as the message looked up in the
    // catalogue.
    const char* english;
    const char* region;
};
constexpr std::array<Continent, 8> kContinents{{{"Africa", "002"},
                                                {"Antarctica", "AQ"},
                                                {"Asia", "142"},
                                                {"Europe", "150"},
                                                {"North America", "003"},
                                                {"South America", "005"},
                                                {"Oceania", "009"},
                                                {"Unknown", "ZZ"}}};

std::string regionName(const std::string& tag, const std::string& region, std::string_view english) {
    std::string name = RegionalFormats::regionName(tag, region);
    return name.empty() ? std::string(english) : name;
}

}  // namespace

void Localization::setFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    available_.clear();
    std::error_code ec;
    if (!folder_.empty() && std::filesystem::is_directory(folder_, ec)) {
        // A folder that cannot be opened gives an end iterator through ec, and the list stays
        // empty.
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
            const std::string name = entry.path().filename().string();
            std::error_code fileEc;
            if (std::filesystem::is_regular_file(Catalogue::fileOf(folder_, name), fileEc)) available_.push_back(name);
        }
    }
    std::sort(available_.begin(), available_.end());
    // No choice is ever named "-", so show() cannot return early and loads the file again even
    // when the same language wins; version_ rises with it.
    catalogueName_.assign(1, '-');  // load again: the files may differ
    choose();
}

void Localization::setDeviceLanguage(std::string tag) {
    deviceLanguage_ = std::move(tag);
    choose();
}

void Localization::setCountryLanguages(std::span<const std::string> tags) {
    countryLanguages_.assign(tags.begin(), tags.end());
    choose();
}

// With only "de" available, device tag "fi" and country tags "sv" and "de-AT", the first two give
// "" and the third gives "de". A device tag of English ends the search at once, because along()
// answers "en" without needing a folder. English is passed on as "", the name show() keeps for it.
void Localization::choose() {
    std::string name = LanguageChoice::along(deviceLanguage_, available_);
    for (std::size_t i = 0; name.empty() && i < countryLanguages_.size(); ++i)
        name = LanguageChoice::along(countryLanguages_[i], available_);
    if (name.empty()) name = "en";
    show(name == "en" ? std::string{} : name);
}

// An unchanged name returns early, so version_ stays and nothing is read. After a failed load the
// name kept is "", not the one asked for, so the next choice of that name tries the file again.
void Localization::show(const std::string& catalogueName) {
    if (catalogueName == catalogueName_) return;
    std::optional<Catalogue> loaded;
    if (!catalogueName.empty()) {
        std::string error;
        loaded = Catalogue::load(folder_, catalogueName, error);
    }
    // A catalogue that cannot be read leaves the player with English rather than nothing.
    catalogueName_ = loaded ? catalogueName : std::string{};
    catalogue_ = std::move(loaded);
    tag_ = catalogue_ ? LanguageChoice::tagOfCatalogue(catalogueName_) : "en";
    ++version_;
}

// Unlike show(), a failed load leaves the current language, tag and version as they were, and
// asking for the catalogue already shown reads it again.
bool Localization::use(const std::string& catalogueName, std::string& error) {
    if (catalogueName.empty() || catalogueName == "en") {
        show({});
        return true;
    }
    auto loaded = Catalogue::load(folder_, catalogueName, error);
    if (!loaded) return false;
    catalogueName_ = catalogueName;
    catalogue_ = std::move(loaded);
    tag_ = LanguageChoice::tagOfCatalogue(catalogueName);
    ++version_;
    return true;
}

std::string Localization::consentLanguage() const { return toAsciiUpper(std::string_view(tag_).substr(0, 2)); }

// The view returned may point into the argument itself, so the string must outlive it.
std::string_view Localization::text(const std::string& english) const { return text(english.c_str()); }

std::string_view Localization::text(const char* english) const {
    if (english == nullptr) return {};
    if (catalogue_) {
        // An empty translation counts as none, so the player sees English rather than a blank.
        if (const char* t = catalogue_->find(english); t != nullptr && *t != '\0') return t;
    }
    return english;
}

// Neither text may be null, because the fallback builds a view from it. The fallback follows the
// English rule on the signed number, so -1 takes `other`, while findPlural() drops the sign and
// asks the catalogue for 1.
std::string_view Localization::plural(const char* one, const char* other, long n) const {
    if (catalogue_) {
        if (const char* t = catalogue_->findPlural(one, n); t != nullptr && *t != '\0') return t;
    }
    return n == 1 ? one : other;
}

std::string Localization::countryName(std::string_view code, std::string_view english) const {
    if (tag_ == "en" || code.size() != 2) return std::string(english);
    return regionName(tag_, std::string(code), english);
}

std::string Localization::continentName(std::string_view english) const {
    if (tag_ == "en") return std::string(english);
    const auto it =
        std::find_if(kContinents.begin(), kContinents.end(), [&](const Continent& c) { return c.english == english; });
    if (it == kContinents.end()) return std::string(english);
    // The catalogue's name first: not every place that knows country names knows the continents'
    // (a browser's names take two-letter codes only).
    if (const std::string_view shown = text(it->english); shown != english) return std::string(shown);
    return regionName(tag_, it->region, english);
}

std::string Localization::number(long n) const {
    std::string text = RegionalFormats::number(tag_, n);
    return text.empty() ? std::to_string(n) : text;
}

std::string Localization::monthYear(int year, int month) const {
    std::string text = RegionalFormats::monthYear(tag_, year, month);
    if (!text.empty()) return text;
    // Year 2024 and month 3 give "2024-03".
    return std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month);
}

namespace {

// Each "{name}" of the pattern, read once from the left, is replaced by its value: a value that
// itself holds a "{name}" stays as given.
template <typename Values>
std::string fillPattern(std::string_view pattern, const Values& values) {
    std::string out;
    out.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t open = pattern.find('{', i);
        if (open == std::string_view::npos) break;
        // The name runs to the first "}" after the brace, so "{a {b}" is looked up as "a {b".
        const std::size_t close = pattern.find('}', open + 1);
        if (close == std::string_view::npos) break;
        out.append(pattern.substr(i, open - i));
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        // When a name is given twice, the first pair wins.
        const auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
        if (it != values.end())
            out.append(it->second);
        else
            out.append(pattern.substr(open, close - open + 1));
        i = close + 1;
    }
    // Copies what follows the last closed placeholder, including an unclosed "{" and the text
    // after it.
    out.append(pattern.substr(std::min(i, pattern.size())));
    return out;
}

}  // namespace

std::string Localization::fill(std::string_view pattern,
                               std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    return fillPattern(pattern, values);
}

std::string Localization::fill(std::string_view pattern, std::span<const std::pair<std::string, std::string>> values) {
    return fillPattern(pattern, values);
}

}  // namespace host
