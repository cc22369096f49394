#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"

namespace host::statepanel {

/// The last lines of a stream (the debug log, the events), oldest first. Once full, a new line
/// reuses the storage of the one it drops, so a steady stream of short lines stops allocating.
class LineRing final : public LogSink {
public:
    explicit LineRing(std::size_t capacity) : lines_(capacity) {}

    void push(std::string_view line);
    void write(LogLevel level, std::string_view text) override;

    std::size_t size() const { return count_; }
    /// The i-th kept line, 0 the oldest.
    const std::string& at(std::size_t i) const { return lines_[(first_ + i) % lines_.size()]; }

private:
    std::vector<std::string> lines_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace host::statepanel
