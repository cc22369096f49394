#include "consent/tcf/BitWriter.h"

namespace tcf {

void BitWriter::put(std::string_view field, std::uint64_t value, unsigned width) {
    if (!ok()) return;
    // In 6 bits 63 fits, while 64 >> 6 leaves 1 and fails. Width 64 skips the test, since shifting
    // by the full width is undefined.
    if (width < 64 && (value >> width) != 0) {
        fail(std::string(field) + " " + std::to_string(value) + " does not fit in " + std::to_string(width) + " bits");
        return;
    }
    for (unsigned i = width; i > 0; --i) bits_.push_back(((value >> (i - 1)) & 1u) != 0);
}

void BitWriter::fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
}

}  // namespace tcf
