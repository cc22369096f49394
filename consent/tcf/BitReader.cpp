/*
 * Builds each value by shifting in bits from pos_. The length is tested before the first bit, so a
 * failed take() consumes nothing.
 */
#include "consent/tcf/BitReader.h"

namespace tcf {

bool BitReader::take(unsigned width, std::uint64_t& out) {
    out = 0;
    if (!ok_ || width > 64 || width > remaining()) {
        ok_ = false;
        return false;
    }
    for (unsigned i = 0; i < width; ++i) out = (out << 1) | (bits_[pos_++] ? 1u : 0u);
    return true;
}

bool BitReader::takeBool(bool& out) {
    std::uint64_t v = 0;
    const bool got = take(1, v);
    out = v != 0;
    return got;
}

}  // namespace tcf
