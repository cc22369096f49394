#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace host {

/// The float as the double of its shortest decimal form, so that JSON shows 0.1 and not
/// 0.10000000149011612. Non-finite values become 0.
inline double plainNumber(float v) {
    if (!std::isfinite(v)) return 0.0;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

}  // namespace host
