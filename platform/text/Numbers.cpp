#include "platform/text/Numbers.h"

#include "platform/text/FloatChars.h"

namespace host {

namespace {

// Fixed notation of the smallest float subnormal needs ~50 characters, of FLT_MAX 39.
constexpr std::size_t kBufferSize = 128;

}  // namespace

std::string formatPlain(float v) {
    if (v == 0.0f) return "0";  // also -0
    char buf[kBufferSize];
    const auto res = toCharsFixed(buf, buf + kBufferSize, v);
    return std::string(buf, res.ptr);
}

std::string formatFixed2(float v) {
    char buf[kBufferSize];
    const auto res = toCharsFixed(buf, buf + kBufferSize, static_cast<double>(v), 2);
    std::string text(buf, res.ptr);
    // Values that round to zero print without a sign.
    if (text == "-0.00") text = "0.00";
    return text;
}

}  // namespace host
