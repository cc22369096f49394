#pragma once

#include <string>

namespace host {

/// Shortest decimal text that reads back as the same 32-bit float, no trailing zeros and no
/// exponent for ordinary magnitudes: 420, 420.5, 0.25, -3.
std::string formatPlain(float v);

/// Fixed notation with exactly two decimals: 420.00.
std::string formatFixed2(float v);

}  // namespace host
