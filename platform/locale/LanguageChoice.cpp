/*
 * Maps locale names and language tags to catalogue folder names by string work alone, keeping no
 * state. A device locale is cut to its base, checked and normalised into a tag; along() checks and
 * normalises the tag it is given and looks for its longest prefix among the folders on hand. Tags
 * are joined with "-" and folder names with "_", and subtags() splits at both.
 */
#include "platform/locale/LanguageChoice.h"

#include <algorithm>
#include <vector>

#include "platform/text/Ascii.h"

namespace host {

namespace {

// Empty parts are kept: "de-" gives "de" and "", and an empty tag gives one empty part, so front()
// is valid on the result. The parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> subtags(std::string_view tag) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= tag.size()) {
        const std::size_t end = tag.find_first_of("-_", start);
        const std::size_t stop = end == std::string_view::npos ? tag.size() : end;
        parts.push_back(tag.substr(start, stop - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

bool has(std::span<const std::string> available, const std::string& name) {
    return std::find(available.begin(), available.end(), name) != available.end();
}
}  // namespace

std::string LanguageChoice::tagOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return {};
    if (!wellFormed(base)) return {};
    return normalised(base);
}

std::string LanguageChoice::deviceTag(const Lookup& lookup) {
    // An empty variable counts as unset; the first one set decides, even when it names none.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup ? lookup(name) : nullptr;
        if (value != nullptr && *value != '\0') return tagOfLocale(value);
    }
    return {};
}

bool LanguageChoice::wellFormed(std::string_view tag) {
    if (tag.empty() || tag.size() > 35) return false;
    const std::vector<std::string_view> parts = subtags(tag);
    const std::string_view language = parts.front();
    if (language.size() < 2 || language.size() > 3 || !std::all_of(language.begin(), language.end(), isAsciiLetter))
        return false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        // The lower bound also refuses doubled or trailing separators, which leave an empty part.
        if (p.size() < 2 || p.size() > 8) return false;
        if (!std::all_of(p.begin(), p.end(), [](char c) { return isAsciiLetter(c) || isAsciiDigit(c); })) return false;
    }
    return true;
}

// "ZH_hant_tw" becomes "zh-Hant-TW"; a later subtag that is neither a region nor a script keeps
// the case it came in.
std::string LanguageChoice::normalised(std::string_view tag) {
    std::string out;
    bool first = true;
    for (std::string_view part : subtags(tag)) {
        if (!first) out += '-';
        std::string p(part);
        if (first) {
            for (char& c : p) c = toAsciiLower(c);
        } else if (p.size() == 2) {
            p = toAsciiUpper(p);
        } else if (p.size() == 4 && std::all_of(p.begin(), p.end(), isAsciiLetter)) {
            // A script: "Latn".
            for (char& c : p) c = toAsciiLower(c);
            p[0] = toAsciiUpper(p[0]);
        }
        out += p;
        first = false;
    }
    return out;
}

std::string LanguageChoice::along(std::string_view tag, std::span<const std::string> available) {
    if (!wellFormed(tag)) return {};
    // The parts below are views into this string, so it has to stay a named local.
    const std::string t = normalised(tag);
    std::vector<std::string_view> parts = subtags(t);
    std::string language(parts.front());
    if (language == "no") language = "nb";
    if (language == "en") return "en";
    // The longest prefix of the tag first: language_REGION, then the language alone.
    for (std::size_t n = parts.size(); n > 1; --n) {
        std::string name = language;
        for (std::size_t i = 1; i < n; ++i) {
            name += '_';
            name += parts[i];
        }
        if (has(available, name)) return name;
    }
    return has(available, language) ? language : std::string{};
}

std::string LanguageChoice::tagOfCatalogue(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

}  // namespace host
