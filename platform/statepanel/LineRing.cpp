/*
 * Keeps the newest lines in fixed slots: with three slots full, a fourth line overwrites slot 0
 * and first_ becomes 1.
 */
#include "platform/statepanel/LineRing.h"

namespace host::statepanel {

void LineRing::push(std::string_view line) {
    // With no slots, the modulo below would divide by zero.
    if (lines_.empty()) return;
    if (count_ < lines_.size()) {
        lines_[(first_ + count_++) % lines_.size()].assign(line);
        return;
    }
    lines_[first_].assign(line);
    first_ = (first_ + 1) % lines_.size();
}

void LineRing::write(LogLevel, std::string_view text) { push(text); }

}  // namespace host::statepanel
