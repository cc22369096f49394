#include "platform/text/FloatChars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/Ascii.h"

// The C library's printf and strtod are exact (glibc, musl): printf's "%.*e" gives the correctly
// rounded digits at a precision, strtod/strtof the correctly rounded value of a text. The
// shortest digits are found by trying each precision, which is slow next to a dedicated
// algorithm but only runs where the standard library has none.

namespace host::portable {

namespace {

/// A decimal value: `digits` (no leading zeros, at most 17) times ten to the `exponent`.
struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

template <class T>
T readBack(const char* text);
template <>
float readBack<float>(const char* text) {
    return std::strtof(text, nullptr);
}
template <>
double readBack<double>(const char* text) {
    return std::strtod(text, nullptr);
}

// "DDDDe-N", written by hand: printf would cost as much as the reading back.
template <class T>
bool roundTrips(const Decimal& d, T v) {
    char text[48];
    std::memcpy(text, d.digits, static_cast<std::size_t>(d.count));
    char* p = text + d.count;
    *p++ = 'e';
    int e = d.exponent;
    if (e < 0) {
        *p++ = '-';
        e = -e;
    }
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + e % 10);
        e /= 10;
    } while (e > 0);
    while (n > 0) *p++ = digits[--n];
    *p = '\0';
    return readBack<T>(text) == v;
}

// The neighbour one unit in the last digit up or down, keeping the digit count.
Decimal step(Decimal d, bool up) {
    if (up) {
        int i = d.count - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {  // 99..9 -> 100..0, one digit longer: drop the last zero instead
            d.digits[0] = '1';
            ++d.exponent;
        }
    } else {
        int i = d.count - 1;
        while (i > 0 && d.digits[i] == '0') d.digits[i--] = '9';
        --d.digits[i];             // digits[0] is never '0', so the borrow stops there
        if (d.digits[0] == '0') {  // 100..0 -> 99..9 one place lower
            for (int k = 0; k < d.count; ++k) d.digits[k] = '9';
            --d.exponent;
        }
    }
    return d;
}

// v rounded to `precision` significant digits, as printf rounds it.
Decimal rounded(double v, int precision) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, v);
    Decimal d;
    const char* p = text;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
    }
    d.exponent = std::atoi(p + 1) - (d.count - 1);
    return d;
}

// The digits at `precision` that read back as v, if any do: printf's rounding is the nearest;
// when that misses, only the neighbour on v's other side can still read back (the rounding
// interval is lopsided at powers of two).
template <class T>
bool readsBackAt(T v, int precision, Decimal& out) {
    const Decimal d = rounded(static_cast<double>(v), precision);
    for (const Decimal& candidate : {d, step(d, true), step(d, false)}) {
        if (roundTrips(candidate, v)) {
            out = candidate;
            return true;
        }
    }
    return false;
}

/// The fewest significant digits that read back as v (finite, positive), the nearest to v among
/// them. A precision that reads back makes every longer one read back too (the same digits with
/// a zero after them), so the fewest are found by halving.
template <class T>
Decimal shortest(T v) {
    int low = 1;                         // every precision below `low` misses
    int high = sizeof(T) == 4 ? 9 : 17;  // always reads back
    Decimal best;
    readsBackAt(v, high, best);
    while (low < high) {
        const int mid = (low + high) / 2;
        Decimal d;
        if (readsBackAt(v, mid, d)) {
            best = d;
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    while (best.count > 1 && best.digits[best.count - 1] == '0') {
        --best.count;
        ++best.exponent;
    }
    return best;
}

// Room for any double in fixed notation: 309 digits before the point, or 323 zeros after it.
class Text {
public:
    void add(char c) { buf_[size_++] = c; }
    void add(const char* s, std::size_t n) {
        std::memcpy(buf_ + size_, s, n);
        size_ += n;
    }
    void add(std::size_t n, char c) {
        std::memset(buf_ + size_, c, n);
        size_ += n;
    }
    void printf(const char* format, double v) {
        size_ += static_cast<std::size_t>(std::snprintf(buf_ + size_, sizeof buf_ - size_, format, v));
    }
    std::size_t size() const { return size_; }
    std::to_chars_result copyTo(char* first, char* last) const {
        if (static_cast<std::size_t>(last - first) < size_) return {last, std::errc::value_too_large};
        std::memcpy(first, buf_, size_);
        return {first + size_, std::errc()};
    }

private:
    char buf_[400];
    std::size_t size_ = 0;
};

void scientific(const Decimal& d, bool negative, Text& out) {
    if (negative) out.add('-');
    out.add(d.digits[0]);
    if (d.count > 1) {
        out.add('.');
        out.add(d.digits + 1, static_cast<std::size_t>(d.count - 1));
    }
    const int e = d.exponent + d.count - 1;
    char tail[8];
    const int n = std::snprintf(tail, sizeof tail, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    out.add(tail, static_cast<std::size_t>(n));
}

// Fixed notation of the shortest digits. An integer is written as its exact value: among the
// texts of equal length that read back, the exact one is nearest.
void fixed(const Decimal& d, double v, bool negative, Text& out) {
    if (d.exponent >= 0) {
        out.printf("%.0f", v);
        return;
    }
    if (negative) out.add('-');
    const int point = d.count + d.exponent;  // digits before the decimal point
    if (point > 0) {
        out.add(d.digits, static_cast<std::size_t>(point));
        out.add('.');
        out.add(d.digits + point, static_cast<std::size_t>(d.count - point));
    } else {
        out.add("0.", 2);
        out.add(static_cast<std::size_t>(-point), '0');
        out.add(d.digits, static_cast<std::size_t>(d.count));
    }
}

// Zero, infinities and NaN, written as <charconv> writes them; false for any other value.
bool special(double v, Text& out) {
    const bool negative = std::signbit(v);
    if (negative) out.add('-');
    if (std::isnan(v)) {
        out.add("nan", 3);
    } else if (std::isinf(v)) {
        out.add("inf", 3);
    } else if (v == 0) {
        out.add('0');
    } else {
        return false;
    }
    return true;
}

enum class Style { Plain, Fixed };

template <class T>
std::to_chars_result write(char* first, char* last, T v, Style style) {
    Text fixedText;
    if (special(static_cast<double>(v), fixedText)) return fixedText.copyTo(first, last);
    const bool negative = std::signbit(v);
    const Decimal d = shortest(negative ? -v : v);
    fixedText = Text();
    fixed(d, static_cast<double>(v), negative, fixedText);
    if (style == Style::Plain) {
        Text scientificText;
        scientific(d, negative, scientificText);
        if (scientificText.size() < fixedText.size()) return scientificText.copyTo(first, last);
    }
    return fixedText.copyTo(first, last);
}

bool startsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word != '\0'; ++word, ++p) {
        if (p == last || (*p | 0x20) != *word) return false;
    }
    return true;
}

// Length of the number that starts at first in from_chars' general format, 0 when none does.
std::size_t numberLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (startsWithNoCase(p, last, "infinity")) return static_cast<std::size_t>(p + 8 - first);
    if (startsWithNoCase(p, last, "inf")) return static_cast<std::size_t>(p + 3 - first);
    if (startsWithNoCase(p, last, "nan")) {
        p += 3;
        // "nan(chars)" only when the parenthesis closes over letters, digits and '_'.
        const char* q = p;
        if (q != last && *q == '(') {
            ++q;
            while (q != last && (isAsciiDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        return static_cast<std::size_t>(p - first);
    }
    bool digits = false;
    while (p != last && isAsciiDigit(*p)) {
        ++p;
        digits = true;
    }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && isAsciiDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits) return 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isAsciiDigit(*q)) {
            while (q != last && isAsciiDigit(*q)) ++q;
            p = q;
        }
    }
    return static_cast<std::size_t>(p - first);
}

bool hasNonZeroDigit(const char* first, const char* last) {
    for (const char* p = first; p != last && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '1' && *p <= '9') return true;
    }
    return false;
}

template <class T>
std::from_chars_result read(const char* first, const char* last, T& out) {
    const std::size_t length = numberLength(first, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    // strtod wants a terminated copy; numbers longer than the buffer are rare enough to allocate.
    char small[128];
    std::string large;
    const char* text = small;
    if (length < sizeof small) {
        std::memcpy(small, first, length);
        small[length] = '\0';
    } else {
        large.assign(first, length);
        text = large.c_str();
    }
    const T value = readBack<T>(text);
    const char* end = first + length;
    const bool infinite = std::isinf(value) && !startsWithNoCase(first + (*first == '-'), last, "inf");
    const bool underflow = value == 0 && hasNonZeroDigit(first, end);
    if (infinite || underflow) return {end, std::errc::result_out_of_range};
    out = value;
    return {end, std::errc()};
}

}  // namespace

std::to_chars_result toChars(char* first, char* last, float v) { return write(first, last, v, Style::Plain); }
std::to_chars_result toChars(char* first, char* last, double v) { return write(first, last, v, Style::Plain); }
std::to_chars_result toCharsFixed(char* first, char* last, float v) { return write(first, last, v, Style::Fixed); }
std::to_chars_result toCharsFixed(char* first, char* last, double v) { return write(first, last, v, Style::Fixed); }

std::to_chars_result toCharsFixed(char* first, char* last, double v, int precision) {
    Text text;
    if (special(v, text) && v != 0) return text.copyTo(first, last);
    const int n = std::snprintf(nullptr, 0, "%.*f", precision, v);
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    if (n < last - first) {
        std::snprintf(first, static_cast<std::size_t>(n) + 1, "%.*f", precision, v);
        return {first + n, std::errc()};
    }
    // No room for printf's terminating zero: write one character short, then the last digit.
    std::string whole(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(whole.data(), whole.size(), "%.*f", precision, v);
    std::memcpy(first, whole.data(), static_cast<std::size_t>(n));
    return {first + n, std::errc()};
}

std::from_chars_result fromChars(const char* first, const char* last, float& out) { return read(first, last, out); }
std::from_chars_result fromChars(const char* first, const char* last, double& out) { return read(first, last, out); }

}  // namespace host::portable
