#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace host {

/// The float as the double of its shortest decimal form, so that JSON shows 0.1 and not
/// 0.10000000149011612. Non-finite values stay as they are: a writer that must show them says
/// how (JSON itself has no form for them).
inline double plainNumber(float v) {
    if (!std::isfinite(v)) return static_cast<double>(v);
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

}  // namespace host
