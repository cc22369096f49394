/*
 * Asks ICU for region names, numbers and month titles in the language of a tag and returns them as
 * UTF-8. Each call builds its ICU objects afresh and keeps nothing between calls. Failures
 * reported through ICU's status come back as an empty string, except for the tag itself, which
 * falls back to English.
 */
#include "platform/locale/RegionalFormats.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace host {

namespace {

icu::Locale icuLocale(const std::string& tag) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    return U_SUCCESS(status) ? locale : icu::Locale::getEnglish();
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace

std::string RegionalFormats::regionName(const std::string& tag, const std::string& region) {
    icu::UnicodeString name;
    // The language is left undetermined: only the region is being named, and `tag` decides the
    // language of the name.
    icu::Locale("und", region.c_str()).getDisplayCountry(icuLocale(tag), name);
    // ICU gives the code back where its data has no name.
    if (name.isEmpty() || name == icu::UnicodeString::fromUTF8(region)) return {};
    return utf8(name);
}

std::string RegionalFormats::number(const std::string& tag, long n) {
    UErrorCode status = U_ZERO_ERROR;
    // One status runs through both calls; ICU functions do nothing once it holds an error, so a
    // single check at the end is enough.
    const icu::UnicodeString s = icu::number::NumberFormatter::withLocale(icuLocale(tag))
                                     .grouping(UNUM_GROUPING_OFF)
                                     .formatInt(n, status)
                                     .toString(status);
    return U_SUCCESS(status) ? utf8(s) : std::string();
}

std::string RegionalFormats::monthYear(const std::string& tag, int year, int month) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(tag);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return {};
    // A month standing alone with its year: "LLLL y" where the language has such a form.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"yMMMM"), status);
    if (U_FAILURE(status)) return {};
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return {};
    // The formatter takes ownership of the zone, as the calendar below does of its own. Both use
    // UTC, so the month cannot shift between setting and printing the date.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")), locale, status));
    if (U_FAILURE(status)) return {};
    // A new calendar holds the current time; clearing it keeps today's fields out of the result.
    calendar->clear();
    // ICU counts months from 0, so December, 12 here, is passed as 11. The 15th lies well away
    // from either end of the month.
    calendar->set(year, month - 1, 15);
    const UDate when = calendar->getTime(status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString out;
    format.format(when, out);
    return utf8(out);
}

}  // namespace host
