#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text/FloatChars.h"

namespace host {

/// Shortest decimal text that reads back as the same 32-bit float, no trailing zeros and no
/// exponent for ordinary magnitudes: 420, 420.5, 0.25, -3.
std::string formatPlain(float v);

/// Fixed notation with exactly two decimals: 420.00.
std::string formatFixed2(float v);

/// Reads the whole of `text` as a number (no blanks, nothing left over; integers in range,
/// floating-point values finite). `out` is untouched when it fails.
template <class T>
bool parseWhole(std::string_view text, T& out) {
    T value{};
    const char* end = text.data() + text.size();
    std::from_chars_result read{};
    if constexpr (std::is_floating_point_v<T>) {
        read = fromChars(text.data(), end, value);
    } else {
        read = std::from_chars(text.data(), end, value);
    }
    if (text.empty() || read.ec != std::errc() || read.ptr != end) return false;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return false;
    }
    out = value;
    return true;
}

/// A number read from a file as a 32-bit float: false for NaN, infinities and magnitudes beyond
/// the largest float, which would otherwise turn into infinity. `out` is untouched when it fails.
inline bool toFiniteFloat(double value, float& out) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(value);
    return true;
}

/// The float as the double of its shortest decimal form, so that JSON shows 0.1 and not
/// 0.10000000149011612. Non-finite values stay as they are: a writer that must show them says
/// how (JSON itself has no form for them).
inline double plainNumber(float v) {
    if (!std::isfinite(v)) return static_cast<double>(v);
    char buf[32];
    const auto r = toChars(buf, buf + sizeof buf - 1, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

}  // namespace host
