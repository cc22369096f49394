#include "platform/locale/RegionalFormats.h"

#include <emscripten.h>

// The browser's own locale data, through Intl. Each call writes its text into the buffer it is
// given and answers its length in bytes, 0 when Intl has none or fails (an old browser).

// clang-format off
EM_JS(int, game_intl_region_name, (const char* tag, const char* region, char* out, int size), {
    try {
        const name = new Intl.DisplayNames([UTF8ToString(tag)], {type: 'region', fallback: 'none'})
                         .of(UTF8ToString(region));
        return name ? stringToUTF8(name, out, size) : 0;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, game_intl_number, (const char* tag, double n, char* out, int size), {
    try {
        const text = new Intl.NumberFormat(UTF8ToString(tag), {useGrouping: false, maximumFractionDigits: 0})
                         .format(n);
        return stringToUTF8(text, out, size);
    } catch (e) {
        return 0;
    }
});

EM_JS(int, game_intl_month_year, (const char* tag, int year, int month, char* out, int size), {
    try {
        const when = new Date(Date.UTC(year, month - 1, 15));
        when.setUTCFullYear(year);  // Date.UTC takes years 0 to 99 as 1900 to 1999
        const text = new Intl.DateTimeFormat(UTF8ToString(tag), {year: 'numeric', month: 'long', timeZone: 'UTC'})
                         .format(when);
        return stringToUTF8(text, out, size);
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace host {

namespace {

// Long enough for any name or date Intl writes; a longer one is cut by stringToUTF8 and refused.
constexpr int kTextSize = 256;

std::string answer(const char* text, int length) {
    if (length <= 0 || length >= kTextSize - 1) return {};
    return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

std::string RegionalFormats::regionName(const std::string& tag, const std::string& region) {
    char text[kTextSize];
    const std::string name = answer(text, game_intl_region_name(tag.c_str(), region.c_str(), text, kTextSize));
    // Like ICU, Intl may give the code back where it has no name.
    return name == region ? std::string() : name;
}

std::string RegionalFormats::number(const std::string& tag, long n) {
    char text[kTextSize];
    return answer(text, game_intl_number(tag.c_str(), static_cast<double>(n), text, kTextSize));
}

std::string RegionalFormats::monthYear(const std::string& tag, int year, int month) {
    char text[kTextSize];
    return answer(text, game_intl_month_year(tag.c_str(), year, month, text, kTextSize));
}

}  // namespace host
