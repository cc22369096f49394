#pragma once

#include <optional>
#include <string_view>

/// Parses a 32-bit float written in the culture-invariant number format: optional white space
/// around it, one sign in front or behind (or parentheses for a negative number), "." as the
/// decimal point, "," as group separator (after the first digit, before the point), an exponent
/// ("e", "E" with an optional sign) and the generic currency sign "¤" (UTF-8) once, before or
/// after the digits. Values beyond the float range, infinities and NaN are refused; values too
/// small for it become 0.
std::optional<float> parseInvariantFloat(std::string_view text);
